/*
 * Turns small hand-written numbering and style XML into the labels Word shows before list
 * paragraphs, and compares them with expected text. Most tests parse a numbering part, give it to
 * a ListNumbering and ask it for one label per paragraph. That object keeps the running counts, so
 * the order of the calls is part of each case and a new case needs a new object. A label that
 * cannot be given is std::nullopt, which is distinct from an empty string. Other tests call the
 * attribute, reference, letter and roman functions directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/docx/list_numbering.h"
#include "documents/docx/numbering.h"
#include "documents/docx/xml_conventions.h"

namespace pelr::documents::docx {
namespace {

using Labels = std::vector<std::optional<std::string>>;

// One level of an abstract definition, in the numbering part's XML.
std::string lvl(int ilvl, std::string_view format, std::string_view text, std::uint32_t start = 1,
                std::string_view extra = "") {
  // The pieces are joined without escaping, so the arguments must already be valid inside XML.
  // `extra` lands inside the level after its pattern, which is where the cases add restart and
  // legal-numbering elements.
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"" +
         std::to_string(start) + "\"/><w:numFmt w:val=\"" + std::string(format) +
         "\"/><w:lvlText w:val=\"" + std::string(text) + "\"/>" + std::string(extra) + "</w:lvl>";
}

// A numbering part with abstract definition 0 made of `levels` and instances
// 1 and 2 using it; `instance_extra` goes inside instance 1.
std::string numbering(std::string_view levels, std::string_view instance_extra = "") {
  // Both instances share one definition, so instance 2 shows what the definition does alone while
  // instance 1 carries the overrides.
  return "<w:numbering xmlns:w=\"x\"><w:abstractNum w:abstractNumId=\"0\">" + std::string(levels) +
         "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/>" +
         std::string(instance_extra) +
         "</w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
}

// What one paragraph says about its list: the instance and the level, with levels counted from 0.
struct Item {
  std::uint32_t num_id;
  std::uint8_t level;
};

// One ListNumbering serves all the items, so counts carry over from one to the next and the items
// must be in document order. Styles are left empty here, so only the paragraph's own pair decides.
Labels labels(const std::string& numbering_xml, const std::vector<Item>& items) {
  ListNumbering list(parse_numbering(numbering_xml), {});
  Labels out;
  for (const Item& item : items)
    out.push_back(list.label_for(NumberingPair{item.num_id, item.level}, {}));
  return out;
}

// A placeholder %n stands for the count of level n - 1. Level 1 therefore shows its parent's count
// and its own, as in "1.2", while level 2 shows only its own letter.
const std::string kTwoLevels = numbering(lvl(0, "decimal", "%1.") + lvl(1, "decimal", "%1.%2") +
                                         lvl(2, "lowerLetter", "(%3)"));

// A paragraph raises the count of its level and unsets the deeper ones. In the nested case levels
// 0, 1, 1 give "1.", "1.1", "1.2"; the next level 0 gives "2." and clears level 1, so the last
// paragraph is "2.1" and not "2.3". A level 1 that comes first takes level 0 at its start value
// and gives "1.1".
TEST(DocxNumbering, CountsAndRendersLevels) {
  // `expected` holds one entry for each item, with std::nullopt where the paragraph gets no label.
  struct Case {
    std::string name;
    std::string xml;
    std::vector<Item> items;
    Labels expected;
  };
  // Having no label does not mean not being counted. The level with a restart rule gives none
  // twice but reaches 2, so its child reads "2.1". A letter level that starts at 0 has no letter
  // for 0, then continues with "a". Legal numbering shows the parent in decimal whatever its
  // format, so "I." is followed by "1.1", and even a bullet parent then yields a number. In
  // patterns, a percent sign without a digit from 1 to 9 after it stays as text: "%%1" at 3 gives
  // "%3".
  for (const auto& c : std::vector<Case>{
           {"decimal list", kTwoLevels, {{1, 0}, {1, 0}, {1, 0}}, {"1.", "2.", "3."}},
           {"nested, with deeper levels unset by a new parent",
            kTwoLevels,
            {{1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}},
            {"1.", "1.1", "1.2", "2.", "2.1"}},
           {"level 1 before any level 0", kTwoLevels, {{1, 1}}, {"1.1"}},
           {"two instances of one definition count apart",
            kTwoLevels,
            {{1, 0}, {2, 0}, {1, 0}, {2, 0}},
            {"1.", "1.", "2.", "2."}},
           {"letters", numbering(lvl(0, "lowerLetter", "(%1)")), std::vector<Item>(27, Item{1, 0}),
            [] {
              // 27 paragraphs go one past the alphabet, so the last label shows what follows
              // "(z)".
              Labels l;
              for (char c = 'a'; c <= 'z'; ++c) l.push_back("(" + std::string(1, c) + ")");
              l.push_back("(aa)");
              return l;
            }()},
           {"roman from 4",
            numbering(lvl(0, "lowerRoman", "(%1)", 4)),
            {{1, 0}, {1, 0}},
            {"(iv)", "(v)"}},
           {"upper roman", numbering(lvl(0, "upperRoman", "%1", 1999)), {{1, 0}}, {"MCMXCIX"}},
           {"upper letter", numbering(lvl(0, "upperLetter", "%1", 27)), {{1, 0}}, {"AA"}},
           {"decimal zero", numbering(lvl(0, "decimalZero", "%1")), {{1, 0}}, {"01"}},
           {"decimal zero wide", numbering(lvl(0, "decimalZero", "%1", 123)), {{1, 0}}, {"123"}},
           {"none format keeps the pattern's text",
            numbering(lvl(0, "none", "%1)")),
            {{1, 0}},
            {")"}},
           {"bullet", numbering(lvl(0, "bullet", "\xEF\x82\xB7")), {{1, 0}}, {std::nullopt}},
           {"bullet parent",
            numbering(lvl(0, "bullet", "o") + lvl(1, "decimal", "%1.%2")),
            {{1, 1}},
            {std::nullopt}},
           {"restart rule: no label, yet it counts",
            numbering(lvl(0, "decimal", "%1.", 1, "<w:lvlRestart w:val=\"0\"/>") +
                      lvl(1, "decimal", "%1.%2")),
            {{1, 0}, {1, 0}, {1, 1}},
            {std::nullopt, std::nullopt, "2.1"}},
           {"legal numbering",
            numbering(lvl(0, "upperRoman", "%1.") + lvl(1, "decimal", "%1.%2", 1, "<w:isLgl/>")),
            {{1, 0}, {1, 1}},
            {"I.", "1.1"}},
           {"placeholder deeper than the level",
            numbering(lvl(0, "decimal", "%2")),
            {{1, 0}},
            {std::nullopt}},
           {"placeholder of an undefined level",
            numbering(lvl(1, "decimal", "%1.%2")),
            {{1, 1}},
            {std::nullopt}},
           {"letter 0",
            numbering(lvl(0, "lowerLetter", "%1", 0)),
            {{1, 0}, {1, 0}},
            {std::nullopt, "a"}},
           {"roman 4000", numbering(lvl(0, "upperRoman", "%1", 4000)), {{1, 0}}, {std::nullopt}},
           {"literal percent", numbering(lvl(0, "decimal", "%%1", 3)), {{1, 0}}, {"%3"}},
           {"percent at the end", numbering(lvl(0, "decimal", "%1%", 3)), {{1, 0}}, {"3%"}},
           {"pattern of spaces", numbering(lvl(0, "decimal", "   ")), {{1, 0}}, {std::nullopt}},
           {"words in the pattern",
            numbering(lvl(0, "decimal", "Article %1")),
            {{1, 0}},
            {"Article 1"}},
           {"level without a definition counts from 1",
            numbering(lvl(0, "decimal", "%1.")),
            {{1, 3}, {1, 0}},
            {std::nullopt, "1."}},
           {"instance 0, unknown instance, level 9",
            kTwoLevels,
            {{0, 0}, {7, 0}, {1, 9}, {1, 0}},
            {std::nullopt, std::nullopt, std::nullopt, "1."}},
           {"start override",
            numbering(lvl(0, "decimal", "%1."),
                      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride>"),
            {{1, 0}, {2, 0}},
            {"5.", "1."}},
           {"level override for one instance only",
            numbering(
                lvl(0, "decimal", "%1."),
                "<w:lvlOverride w:ilvl=\"0\">" + lvl(0, "upperLetter", "%1)") + "</w:lvlOverride>"),
            {{1, 0}, {2, 0}},
            {"A)", "1."}},
           {"linked definition",
            numbering("<w:numStyleLink w:val=\"L\"/>" + lvl(0, "decimal", "%1.")),
            {{1, 0}},
            {std::nullopt}},
           {"style-linked definition",
            numbering("<w:styleLink w:val=\"L\"/>" + lvl(0, "decimal", "%1.")),
            {{1, 0}},
            {std::nullopt}},
           {"legal numbering renders a bullet parent in decimal",
            numbering(lvl(0, "bullet", "o") + lvl(1, "decimal", "%1.%2", 1, "<w:isLgl/>")),
            {{1, 1}},
            {"1.1"}},
           {"a level without a format gives no label",
            numbering("<w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"%1.\"/></w:lvl>"),
            {{1, 0}},
            {std::nullopt}},
           {"percent and a digit 0 stay literal",
            numbering(lvl(0, "decimal", "%0-%1", 2)),
            {{1, 0}},
            {"%0-2"}},
           {"an overriding level takes the override's index, not its own",
            numbering(
                lvl(0, "decimal", "%1."),
                "<w:lvlOverride w:ilvl=\"0\">" + lvl(4, "upperLetter", "%1)") + "</w:lvlOverride>"),
            {{1, 0}, {1, 4}},
            {"A)", std::nullopt}},
           {"a start override applies to the overriding level",
            numbering(lvl(0, "decimal", "%1."),
                      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"7\"/>" +
                          lvl(0, "lowerRoman", "%1)", 2) + "</w:lvlOverride>"),
            {{1, 0}},
            {"vii)"}},
           {"levels without a usable ilvl define nothing",
            numbering(lvl(0, "decimal", "%1.") +
                      "<w:lvl w:ilvl=\"300\"><w:start w:val=\"9\"/></w:lvl>" +
                      "<w:lvl><w:numFmt w:val=\"upperRoman\"/></w:lvl>"),
            {{1, 0}},
            {"1."}},
       }) {
    // Overrides touch only their own instance: a start override of 5 gives "5." for instance 1 and
    // "1." for instance 2. If an override holds both a start and a level, its start wins, so 7
    // over the level's own 2 gives "vii)". The override's index also wins over the level's own: a
    // level marked 4 inside an override for 0 replaces level 0 and leaves level 4 undefined.
    EXPECT_EQ(labels(c.xml, c.items), c.expected) << c.name;
  }
}

TEST(DocxNumbering, LaterDefinitionsReplaceEarlierOnes) {
  // A definition with a single level 0, so that the format seen in a label tells which definition
  // was used.
  auto abstract = [](int id, std::string_view format) {
    return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" +
           lvl(0, format, "%1.") + "</w:abstractNum>";
  };
  // An instance that only points to a definition by id; the definition may come later in the text
  // or not exist.
  auto num = [](int id, int abstract_id) {
    return "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" +
           std::to_string(abstract_id) + "\"/></w:num>";
  };
  struct Case {
    std::string name;
    std::string xml;
    Labels expected;
  };
  // Instances find their definition by id once everything is read, not when they are met. Instance
  // 1 written before definition 5 still gives "A.", and a second definition 5 changes an instance
  // that was written before it, from decimal to "i.". For a repeated instance the last one counts
  // as well, here the one that points to definition 6.
  for (const auto& c : std::vector<Case>{
           {"an instance before its definition", num(1, 5) + abstract(5, "upperLetter"), {"A."}},
           {"a later definition with the same id",
            abstract(5, "decimal") + num(1, 5) + abstract(5, "lowerRoman"),
            {"i."}},
           {"a later instance with the same id",
            abstract(5, "decimal") + abstract(6, "upperRoman") + num(1, 5) + num(1, 6),
            {"I."}},
           {"an instance of an unknown definition",
            abstract(5, "decimal") + num(1, 8),
            {std::nullopt}},
           {"an instance without a definition id",
            abstract(5, "decimal") + "<w:num w:numId=\"1\"/>",
            {std::nullopt}},
       }) {
    // The root element declares no namespace for the w prefix, and the parser must accept that.
    EXPECT_EQ(labels("<w:numbering>" + c.xml + "</w:numbering>", {{1, 0}}), c.expected) << c.name;
  }
}

TEST(DocxNumbering, DefinitionsBeforeAFaultStillCount) {
  // Definition 3 and instance 4 are complete before definition 9 is closed by the wrong end tag.
  // What was read up to that point is kept, so the list still counts "1.", "2.".
  std::string xml = "<w:numbering><w:abstractNum w:abstractNumId=\"3\">" +
                    lvl(0, "decimal", "%1.") +
                    "</w:abstractNum><w:num w:numId=\"4\"><w:abstractNumId w:val=\"3\"/></w:num>"
                    "<w:abstractNum w:abstractNumId=\"9\"></w:lvl>";
  EXPECT_EQ(labels(xml, {{4, 0}, {4, 0}}), (Labels{"1.", "2."}));
  // Input with no usable XML leaves nothing defined: the paragraph gets no label and parsing
  // reports no failure here.
  EXPECT_EQ(labels("not xml at all <", {{1, 0}}), (Labels{std::nullopt}));
}

TEST(DocxNumbering, LabelsThroughStyles) {
  // List names instance 1 at level 1 and Child only inherits it. LoopA and LoopB are based on each
  // other, so a search without a limit would not end.
  std::string styles =
      "<w:styles>"
      "<w:style w:styleId=\"List\"><w:pPr><w:numPr><w:numId w:val=\"1\"/><w:ilvl w:val=\"1\"/>"
      "</w:numPr></w:pPr></w:style>"
      "<w:style w:styleId=\"Child\"><w:basedOn w:val=\"List\"/></w:style>"
      "<w:style w:styleId=\"LoopA\"><w:basedOn w:val=\"LoopB\"/></w:style>"
      "<w:style w:styleId=\"LoopB\"><w:basedOn w:val=\"LoopA\"/></w:style>"
      "<w:style w:styleId=\"Plain\"/>"
      "</w:styles>";
  // Deep0 -> Deep1 -> ... -> Deep15 -> List: from Deep1 the list is the 16th
  // look-up, from Deep0 the 17th.
  for (int i = 0; i < 16; ++i) {
    // The last link has to point to List, or the chain would end in a style that does not exist
    // and both Deep cases would give no label.
    std::string parent = i == 15 ? "List" : "Deep" + std::to_string(i + 1);
    // New styles go just before the closing tag, whose length is subtracted from the end, so the
    // text stays well formed after each round.
    styles.insert(styles.size() - std::string_view("</w:styles>").size(),
                  "<w:style w:styleId=\"Deep" + std::to_string(i) + "\"><w:basedOn w:val=\"" +
                      parent + "\"/></w:style>");
  }
  // `own` is the paragraph's direct numbering and `style` the id of its style; either may be
  // absent.
  struct Case {
    std::string name;
    std::optional<NumberingPair> own;
    std::optional<std::string_view> style;
    std::optional<std::string> label;
  };
  // Direct numbering is taken before the style, even when it names instance 0. Such a paragraph
  // has no list, and the search must not fall back to the numbered style.
  for (const auto& c : std::vector<Case>{
           {"own pair", NumberingPair{1, 1}, std::nullopt, "1.1"},
           {"style", std::nullopt, "List", "1.1"},
           {"parent style", std::nullopt, "Child", "1.1"},
           {"based-on loop", std::nullopt, "LoopA", std::nullopt},
           {"style without list", std::nullopt, "Plain", std::nullopt},
           {"unknown style", std::nullopt, "Nope", std::nullopt},
           {"own instance 0 beats a numbered style", NumberingPair{0, 0}, "List", std::nullopt},
           {"sixteen look-ups reach a list", std::nullopt, "Deep1", "1.1"},
           {"a seventeenth look-up is not made", std::nullopt, "Deep0", std::nullopt},
       }) {
    // A new object for each case keeps the counts apart, so each label found is "1.1" and not
    // "1.2" or later.
    ListNumbering list(parse_numbering(kTwoLevels), parse_styles(styles));
    EXPECT_EQ(list.label_for(c.own, c.style), c.label) << c.name;
  }
}

TEST(DocxNumbering, NumbersInAttributes) {
  // `attributes` is the raw text of a start tag after its name, with the leading space, not a
  // parsed list.
  struct Case {
    std::string attributes;
    std::optional<std::uint32_t> value;
  };
  // One plus sign and leading zeros are accepted; spaces, a minus sign or trailing letters are
  // not, and 4294967295 is the largest value. References are decoded before the number is read, so
  // "&#52;2" is 42. When the attribute occurs twice, a first value that is readable but no number
  // ends the search, while one with a broken reference is passed over and the second is used.
  for (const auto& c : std::vector<Case>{
           {" w:val=\"12\"", 12},
           {" w:val=\"+5\"", 5},
           {" w:val=\"007\"", 7},
           {" w:val=\"4294967295\"", 4294967295u},
           {" w:val=\"&#52;2\"", 42},
           {" w:val=\"4294967296\"", std::nullopt},
           {" w:val=\" 5\"", std::nullopt},
           {" w:val=\"5 \"", std::nullopt},
           {" w:val=\"-1\"", std::nullopt},
           {" w:val=\"++5\"", std::nullopt},
           {" w:val=\"+\"", std::nullopt},
           {" w:val=\"\"", std::nullopt},
           {" w:val=\"5x\"", std::nullopt},
           {" w:val=\"x\" w:val=\"5\"", std::nullopt},
           {" w:val=\"&bad;\" w:val=\"5\"", 5},
           {" w:other=\"5\"", std::nullopt},
       }) {
    // The attribute is asked for as "val" although it is written with a prefix, so the match
    // ignores the prefix.
    EXPECT_EQ(attribute_u32(c.attributes, "val"), c.value) << c.attributes;
  }

  // `children` are the name and raw attributes of each child element, in document order.
  struct RefCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> children;
    std::optional<NumberingPair> pair;
  };
  // The level has to fit in 8 bits: 255 is kept, while 256 counts as absent and falls back to 0. A
  // repeated numId replaces the earlier one even if it cannot be read, so "3" followed by "x"
  // leaves no pair. The order of ilvl and numId does not matter.
  for (const auto& c : std::vector<RefCase>{
           {"both", {{"numId", " w:val=\"3\""}, {"ilvl", " w:val=\"2\""}}, NumberingPair{3, 2}},
           {"level defaults to 0", {{"numId", " w:val=\"3\""}}, NumberingPair{3, 0}},
           {"level 255",
            {{"ilvl", " w:val=\"255\""}, {"numId", " w:val=\"3\""}},
            NumberingPair{3, 255}},
           {"level 256 is absent",
            {{"ilvl", " w:val=\"256\""}, {"numId", " w:val=\"3\""}},
            NumberingPair{3, 0}},
           {"no list instance", {{"ilvl", " w:val=\"1\""}}, std::nullopt},
           {"an unparsable list instance", {{"numId", " w:val=\"x\""}}, std::nullopt},
           {"the last child wins",
            {{"numId", " w:val=\"3\""}, {"numId", " w:val=\"x\""}},
            std::nullopt},
           {"other children change nothing",
            {{"numId", " w:val=\"3\""}, {"ins", " w:val=\"1\""}},
            NumberingPair{3, 0}},
       }) {
    // Each call adds to what `ref` already holds, so it has to be new for each case.
    NumberingRef ref;
    for (const auto& [name, attributes] : c.children)
      read_numbering_ref_child(ref, name, attributes);
    // Without a readable list instance there is no pair, whatever the level says.
    EXPECT_EQ(ref.pair(), c.pair) << c.name;
  }
}

TEST(DocxNumbering, LetterAndRomanRendering) {
  EXPECT_EQ(letter_label(1, false), "a");
  EXPECT_EQ(letter_label(26, false), "z");
  // Past z the same letter is repeated, not combined as in spreadsheet columns: 28 is the second
  // letter of the second round, so "bb" and not "ab". 52 ends that round with "zz", and 53 opens
  // the third.
  EXPECT_EQ(letter_label(28, false), "bb");
  EXPECT_EQ(letter_label(52, false), "zz");
  EXPECT_EQ(letter_label(53, true), "AAA");
  EXPECT_EQ(letter_label(0, false), std::nullopt);
  // Word's own ceiling: 30 letters; a crafted start value makes no giant label.
  EXPECT_EQ(letter_label(780, false), std::string(30, 'z'));
  // 780 is 30 times 26, the last number that fits in 30 letters; 781 would need 31.
  EXPECT_EQ(letter_label(781, false), std::nullopt);
  EXPECT_EQ(letter_label(4'000'000'000u, false), std::nullopt);
  // roman_label writes capitals and covers 1 to 3999. The lower case of formats such as "(iv)" is
  // not produced by this call.
  EXPECT_EQ(roman_label(4), "IV");
  EXPECT_EQ(roman_label(3999), "MMMCMXCIX");
  EXPECT_EQ(roman_label(0), std::nullopt);
  EXPECT_EQ(roman_label(4000), std::nullopt);
}

// The count starts at the largest 32-bit value. The second paragraph has to repeat it, because an
// ordinary increment would wrap to 0 and restart the list.
TEST(DocxNumbering, CountersSaturate) {
  ListNumbering list(parse_numbering(numbering(lvl(0, "decimal", "%1", 4294967295u))), {});
  EXPECT_EQ(list.label_for(NumberingPair{1, 0}, {}), "4294967295");
  EXPECT_EQ(list.label_for(NumberingPair{1, 0}, {}), "4294967295");
}

TEST(DocxNumbering, OverlongPatternGivesNoLabel) {
  // The pattern is valid except for its length, so the missing label comes from the limit alone.
  // The label is dropped whole, not cut short.
  ListNumbering list(parse_numbering(numbering(lvl(0, "decimal", std::string(2000, 'x') + "%1"))),
                     {});
  EXPECT_EQ(list.label_for(NumberingPair{1, 0}, {}), std::nullopt);
}

}  // namespace
}  // namespace pelr::documents::docx
