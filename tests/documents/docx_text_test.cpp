/*
 * Checks how a .docx turns into labelled paragraphs by assembling its XML in strings, zipping it
 * in memory and comparing what is extracted. Small builders nest runs in paragraphs and paragraphs
 * in a body, and one shared reader flattens the result, success or error, into a list of strings
 * for the table-driven tests. The tables cover the walk over the body, list labels from numbering
 * and styles, and damaged or oversized parts; two further tests read fixture files. Damage to the
 * main part fails the extraction, while damage to a definition part costs only the labels.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "documents/docx/package.h"
#include "documents/docx/text.h"
#include "fixtures.h"
#include "outcome_printer.h"
#include "zip_builder.h"

namespace pelr::documents::docx {
namespace {

using domain::documents::Paragraph;
using testing::build_docx;
using testing::build_zip;

// The declaration, root and body tags before the inner markup take 70 bytes, from which offsets in
// parser errors can be counted. The inner string goes in unescaped and may be malformed.
std::string body(std::string_view inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"x\"><w:body>" +
         std::string(inner) + "</w:body></w:document>";
}

// Properties are placed before the runs, where the format expects them. Neither argument is
// escaped, so callers can pass nested paragraphs, deletions or loose text as runs.
std::string para(std::string_view runs, std::string_view properties = "") {
  return "<w:p>" + std::string(properties) + std::string(runs) + "</w:p>";
}

// An entry in `method` (8 deflate, 12 bzip2, 14 LZMA with an end marker, 95
// XZ) that declares 100 bytes and expands to one byte more than any part may;
// compressed once per method, since compressing and expanding 64 MiB is the
// slow part of these tests.
testing::ZipBuildEntry oversized_entry(std::string name, std::uint16_t method = 8) {
  // One byte over the limit is the smallest content that must be refused. The statics live across
  // calls, so the string is built and its checksum taken once per process.
  static const std::string kContent(kPartLimitBytes + 1, ' ');
  // The true checksum of the content, so that the entry is refused for its size and not for a CRC
  // mismatch.
  static const std::uint32_t kCrc = testing::crc_of(kContent);
  static std::map<std::uint16_t, std::string> compressed;
  // Bit 1 of the general purpose flags tells a reader that an LZMA stream ends with a marker.
  std::uint16_t flags = method == 14 ? 0x0002 : 0;
  if (!compressed.contains(method)) {
    // The content is compressed by building a one-entry archive and cutting off its local header:
    // 30 fixed bytes plus one for the name x make 31. The central directory stays at the end of
    // the string, behind the compressed stream, where decoding up to the end of the stream does
    // not reach it.
    compressed[method] = testing::build_zip({{"x", kContent, method, flags}}).substr(31);
  }
  // Setting the data, checksum and declared size directly lets the entry understate itself: the
  // archive says 100 bytes while the stream yields kPartLimitBytes + 1.
  return {.name = std::move(name),
          .method = method,
          .flags = flags,
          .data = compressed[method],
          .crc = kCrc,
          .declared_size = 100};
}

// The text is inserted as raw XML, so a caller that needs an ampersand or angle bracket must write
// the entity itself.
std::string run(std::string_view text) {
  return "<w:r><w:t>" + std::string(text) + "</w:t></w:r>";
}

// Texts of the paragraphs, each with its label as "label|text".
std::vector<std::string> read(const std::string& docx) {
  auto paragraphs = extract_docx_text(docx);
  // A failure becomes a list of one string, so tests compare errors and texts with the same
  // equality.
  if (!paragraphs) return {"error: " + paragraphs.error().message()};
  std::vector<std::string> out;
  for (const Paragraph& p : *paragraphs) {
    // The bar appears only when the paragraph has a label, so a lost label is visible: 1.|Alpha
    // turns into plain Alpha.
    out.push_back(p.clause_number ? *p.clause_number + "|" + p.text : p.text);
  }
  return out;
}

using Texts = std::vector<std::string>;

TEST(DocxText, ParagraphsAndTheirFields) {
  auto paragraphs = extract_docx_text(build_docx(body(para(run("Hello")) + para(run("World")))));
  ASSERT_TRUE(paragraphs);
  // The fields are the page, which is 0 for these paragraphs, the index counting up from 0, the
  // label, absent without numbering, and the text.
  EXPECT_EQ(*paragraphs,
            (std::vector<Paragraph>{{0, 0, std::nullopt, "Hello"}, {0, 1, std::nullopt, "World"}}));
}

// Each row pairs a body fragment with the texts it must give. Elements are matched by local name,
// as the row with no prefix and with prefix x shows, and text counts only inside a t element
// within a paragraph. A paragraph left empty once white space is collapsed is dropped, so there
// may be fewer texts than paragraphs.
TEST(DocxText, TheBodyWalk) {
  struct Case {
    std::string name;
    std::string inner;
    // Expected texts in document order; a paragraph inside a text box is joined to the one
    // enclosing it instead of getting an entry of its own.
    Texts texts;
  };
  // The no-break space literal is split before b because b is a hex digit and would be taken into
  // the escape. A self-closing del must not open a deleted region, or the text after it would
  // vanish. In the references row decimal 65 and hex 41 both give A, while the surrogate D800,
  // code 0, the form with an upper-case X and the undeclared name nbsp give nothing, which leaves
  // the two bars side by side.
  for (const auto& c : std::vector<Case>{
           {"runs join", para(run("Hel") + run("lo")), {"Hello"}},
           {"tab, break and carriage return are spaces",
            para(run("a") + "<w:r><w:tab/></w:r>" + run("b") + "<w:br/>" + run("c") + "<w:cr/>" +
                 run("d")),
            {"a b c d"}},
           {"white space collapses", para(run("  lots \t of\n  space  ")), {"lots of space"}},
           {"no-break space is white space",
            para(run("a\xC2\xA0\xC2\xA0"
                     "b")),
            {"a b"}},
           {"self-closing paragraph", para(run("A")) + "<w:p/>" + para(run("B")), {"A", "B"}},
           {"self-closing del in run properties",
            para("<w:pPr><w:rPr><w:del w:id=\"1\"/></w:rPr></w:pPr>" + run("kept")),
            {"kept"}},
           {"deleted and moved-away text",
            para(run("a ") + "<w:del><w:r><w:t>gone</w:t></w:r></w:del>" +
                 "<w:moveFrom><w:r><w:t>moved</w:t></w:r></w:moveFrom>" + "<w:ins>" + run("new") +
                 "</w:ins><w:moveTo>" + run(" there") + "</w:moveTo>"),
            {"a new there"}},
           {"delText, instrText and symbols are not text",
            para("<w:r><w:delText>old</w:delText><w:instrText>PAGE</w:instrText>"
                 "<w:sym w:char=\"F0A7\"/></w:r>" +
                 run("x")),
            {"x"}},
           {"field results, simple fields and hyperlinks are text",
            para("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE"
                 "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                 run("3") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" +
                 "<w:fldSimple w:instr=\"DATE\">" + run(" 1 May") + "</w:fldSimple>" +
                 "<w:hyperlink r:id=\"rId4\">" + run(" here") + "</w:hyperlink>"),
            {"3 1 May here"}},
           {"both alternatives of compatible markup are read",
            para(run("Box:") +
                 "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx>"
                 "<w:txbxContent>" +
                 para(run(" new")) +
                 "</w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict>"
                 "<v:textbox><w:txbxContent>" +
                 para(run(" old")) +
                 "</w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r>"),
            {"Box: new old"}},
           {"table cells",
            "<w:tbl><w:tr><w:tc>" + para(run("A")) + "</w:tc><w:tc>" + para(run("B")) +
                "</w:tc></w:tr></w:tbl>",
            {"A", "B"}},
           {"text box joins its paragraph",
            para(run("Before ") + "<w:r><w:pict><w:txbxContent>" + para(run("boxed")) +
                 "</w:txbxContent></w:pict></w:r>" + run(" after")),
            {"Before boxed after"}},
           {"equation text", para("<m:oMath><m:r><m:t>x=1</m:t></m:r></m:oMath>"), {"x=1"}},
           {"any prefix",
            "<p><r><t>plain</t></r></p><x:p><x:t>other</x:t></x:p>",
            {"plain", "other"}},
           {"text outside t or outside a paragraph",
            "<w:t>stray</w:t>" + para("<w:r>loose<w:t>in</w:t></w:r>"),
            {"in"}},
           {"references",
            para("<w:r><w:t>&#65;&#x41;&amp;&lt;&gt;&quot;&apos;|&#xD800;&#0;&#X41;&nbsp;|</w:t></"
                 "w:r>"),
            {"AA&<>\"'||"}},
           {"CDATA is not text", para("<w:r><w:t><![CDATA[hidden]]>shown</w:t></w:r>"), {"shown"}},
           {"invalid UTF-8 piece skipped",
            para("<w:r><w:t>ok</w:t><w:t>\xFF\xFE</w:t></w:r>"),
            {"ok"}},
           {"typed and soft hyphens",
            para(run("non") + "<w:r><w:noBreakHyphen/></w:r>" + run("binding ex") +
                 "<w:r><w:softHyphen/></w:r>" + run("ample") +
                 "<w:del><w:r><w:noBreakHyphen/></w:r></w:del>"),
            {"non-binding example"}},
           {"empty paragraphs emit nothing", para("") + para(run("   ")) + para(run("x")), {"x"}},
       }) {
    // The row name is streamed so that a failure tells which case broke; the loop then goes on
    // with the next row.
    EXPECT_EQ(read(build_docx(body(c.inner))), c.texts) << c.name;
  }
}

// Instance 1 points to abstract list 0, whose level 0 is decimal, written as 1., and whose level 1
// uses lower-case letters, written as (a). The placeholders count from one, so %2 stands for the
// counter of level 1.
const std::string kNumbering =
    "<w:numbering><w:abstractNum w:abstractNumId=\"0\">"
    "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
    "<w:lvlText w:val=\"(%2)\"/></w:lvl>"
    "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";

// Numbers the paragraph directly through instance 1, without a style. Empty text gives a numbered
// paragraph that emits nothing but still moves the counter.
std::string numbered(std::string_view text, int level = 0) {
  return para(run(text), "<w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
                             "\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>");
}

// A label follows the last list and style reference read in the paragraph, even one inside a
// tracked change or a nested paragraph, and an own list entry beats the style's. Counters advance
// for paragraphs without text too: A, an empty one and B give 1. and 3., since the empty one used
// up 2.
TEST(DocxText, ListLabels) {
  // The style names an instance but no level, so a paragraph numbered through it counts at level
  // 0.
  std::string styles =
      "<w:styles><w:style w:styleId=\"Clause\"><w:pPr><w:numPr><w:numId w:val=\"1\"/>"
      "</w:numPr></w:pPr></w:style></w:styles>";
  struct Case {
    std::string name;
    std::string inner;
    Texts texts;
  };
  // A later list entry replaces the earlier one whole, not field by field: one with level 1 but no
  // instance leaves the paragraph unnumbered instead of keeping instance 1. A level of 256 falls
  // back to 0, hence the label 1. and not a letter.
  for (const auto& c : std::vector<Case>{
           {"labels are not text",
            numbered("Alpha") + numbered("Beta", 1),
            {"1.|Alpha", "(a)|Beta"}},
           {"an empty numbered paragraph still counts",
            numbered("A") + numbered("") + numbered("B"),
            {"1.|A", "3.|B"}},
           {"a wholly deleted numbered paragraph still counts",
            numbered("A") +
                para("<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>",
                     "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
                     "w:val=\"1\"/></w:numPr></w:pPr>") +
                numbered("B"),
            {"1.|A", "3.|B"}},
           {"numbering through the paragraph style",
            para(run("Styled"), "<w:pPr><w:pStyle w:val=\"Clause\"/></w:pPr>"),
            {"1.|Styled"}},
           {"a tracked property change read last wins",
            para(
                run("Changed"),
                "<w:pPr><w:pStyle w:val=\"Other\"/><w:pPrChange><w:pPr><w:pStyle w:val=\"Clause\"/>"
                "</w:pPr></w:pPrChange></w:pPr>"),
            {"1.|Changed"}},
           {"properties of a nested paragraph apply to the enclosing one",
            para(run("Outer ") + "<w:r><w:pict><w:txbxContent>" + numbered("inner", 1) +
                 "</w:txbxContent></w:pict></w:r>"),
            {"(a)|Outer inner"}},
           {"numPr outside a paragraph is ignored",
            "<w:numPr><w:numId w:val=\"1\"/></w:numPr>" + para(run("x")),
            {"x"}},
           {"a tracked list change read last wins",
            para(run("Moved"),
                 "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr><w:pPrChange><w:pPr>"
                 "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr>"
                 "</w:pPr></w:pPrChange></w:pPr>"),
            {"(a)|Moved"}},
           {"a later list entry without an instance takes the numbering away",
            para(run("Plain"),
                 "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr><w:pPrChange><w:pPr>"
                 "<w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:pPrChange></w:pPr>"),
            {"Plain"}},
           {"a later style without a name takes the style away",
            para(run("Unstyled"), "<w:pPr><w:pStyle w:val=\"Clause\"/><w:pStyle/></w:pPr>"),
            {"Unstyled"}},
           {"an own list entry wins over the style's",
            para(run("Own"),
                 "<w:pPr><w:pStyle w:val=\"Clause\"/><w:numPr><w:ilvl w:val=\"1\"/>"
                 "<w:numId w:val=\"1\"/></w:numPr></w:pPr>"),
            {"(a)|Own"}},
           {"a level of 256 or more counts as level 0",
            para(run("Top"),
                 "<w:pPr><w:numPr><w:ilvl w:val=\"256\"/><w:numId w:val=\"1\"/></w:numPr>"
                 "</w:pPr>"),
            {"1.|Top"}},
           {"table cells count in document order",
            "<w:tbl><w:tr><w:tc>" + numbered("A") + "</w:tc><w:tc>" + numbered("B") +
                "</w:tc></w:tr></w:tbl>" + numbered("C"),
            {"1.|A", "2.|B", "3.|C"}},
       }) {
    // The rows share one numbering and one styles part, but each extraction starts its counters
    // afresh, so the order of the rows does not matter.
    EXPECT_EQ(read(build_docx(body(c.inner), kNumbering, styles)), c.texts) << c.name;
  }
}

TEST(DocxText, DefinitionPartsThatCannotBeReadCostOnlyLabels) {
  // Both paragraphs name their list directly, so a usable numbering part would give 1.|A and 2.|B.
  // The bare texts show that the labels are lost and nothing else.
  std::string document = body(numbered("A") + numbered("B"));
  struct Case {
    std::string name;
    std::string docx;
  };
  // The corrupt row carries well-formed XML with a false checksum of 7, so the CRC check alone
  // makes that part unusable.
  for (const auto& c : std::vector<Case>{
           {"no numbering part", build_docx(document)},
           {"numbering part not well-formed from its start",
            build_docx(document, "</w:numbering>")},
           {"numbering part too large",
            build_zip({{"word/document.xml", document}, oversized_entry("word/numbering.xml")})},
           {"numbering part corrupt",
            build_zip({{"word/document.xml", document},
                       {.name = "word/numbering.xml", .content = kNumbering, .crc = 7}})},
       }) {
    EXPECT_EQ(read(c.docx), (Texts{"A", "B"})) << c.name;
  }

  // The same for the styles part, through which this paragraph is numbered.
  std::string styled = body(para(run("Styled"), "<w:pPr><w:pStyle w:val=\"Clause\"/></w:pPr>"));
  // The paragraph has no list entry of its own, so a label needs both parts: the style leads to
  // instance 1, and the numbering part turns that into 1.
  std::string styles =
      "<w:styles><w:style w:styleId=\"Clause\"><w:pPr><w:numPr><w:numId w:val=\"1\"/>"
      "</w:numPr></w:pPr></w:style></w:styles>";
  struct StylesCase {
    std::string name;
    std::string docx;
    Texts texts;
  };
  // The first row is the control: it shows that the label appears when both parts can be read,
  // without which the bare texts in the other rows would prove nothing. The numbering part is
  // intact in every row, so the loss comes from the styles part.
  for (const auto& c : std::vector<StylesCase>{
           {"styles part read", build_docx(styled, kNumbering, styles), {"1.|Styled"}},
           {"no styles part", build_docx(styled, kNumbering), {"Styled"}},
           {"styles part not well-formed from its start",
            build_docx(styled, kNumbering, "<w:styles></w:style>" + styles),
            {"Styled"}},
           {"styles part too large",
            build_zip({{"word/document.xml", styled},
                       {"word/numbering.xml", kNumbering},
                       oversized_entry("word/styles.xml")}),
            {"Styled"}},
           {"styles part with an unsupported method",
            build_zip({{"word/document.xml", styled},
                       {"word/numbering.xml", kNumbering},
                       {"word/styles.xml", styles, 6}}),
            {"Styled"}},
       }) {
    EXPECT_EQ(read(c.docx), c.texts) << c.name;
  }
}

TEST(DocxText, Failures) {
  std::string text_part = body(para(run("x")));
  struct Case {
    std::string name;
    std::string docx;
    std::string error;
  };
  // Part names are compared with case, so word/Document.xml counts as missing. Flag bit 0 marks an
  // entry as encrypted and is enough to have it refused. Byte 86 in the last row is the zero-based
  // offset of the w:r end tag: 70 bytes of wrapper, 15 for the three start tags and 1 for the
  // letter x.
  for (const auto& c : std::vector<Case>{
           {"not a ZIP archive", "{\\rtf1 an old word-processor file}",
            "not a readable .docx: the file is not a valid zip archive (Could not find EOCD)"},
           {"main part missing", build_zip({{"word/Document.xml", text_part}}),
            "not a .docx: word/document.xml is missing"},
           {"an archive without entries", build_zip({}),
            "not a .docx: word/document.xml is missing"},
           {"main part encrypted",
            build_zip({{.name = "word/document.xml", .content = text_part, .flags = 1}}),
            "word/document.xml is unreadable: unsupported archive (Password required to decrypt "
            "file)"},
           {"main part with method 6", build_zip({{"word/document.xml", text_part, 6}}),
            "word/document.xml is unreadable: unsupported compression method (6)"},
           {"main part checksum",
            build_zip({{.name = "word/document.xml", .content = text_part, .crc = 9}}),
            "word/document.xml is corrupt: the checksum of the content does not match (CRC error)"},
           {"mismatched end tag", build_docx(body("<w:p><w:r><w:t>x</w:r></w:p>")),
            "word/document.xml is not valid XML: mismatched end tag: expected </w:t>, found </w:r> "
            "at byte 86"},
       }) {
    // The full message is compared, with the part name and the detail in brackets, so a change of
    // wording fails here too.
    EXPECT_EQ(read(c.docx), (Texts{"error: " + c.error})) << c.name;
  }
}

TEST(DocxPackage, PartLimitCountsExpandedBytes) {
  // The archive declares 100 bytes for the oversized part: only the bytes
  // actually produced count.
  std::string bytes = build_zip(
      {{"word/document.xml", std::string(kPartLimitBytes, 'a')}, oversized_entry("big.xml")});
  // Opening must succeed even with the oversized entry in the archive; the limit applies when a
  // part is read.
  auto package = open_docx_package(bytes);
  ASSERT_TRUE(package);
  auto whole = read_docx_part(*package, "word/document.xml");
  // Two layers are checked: the read succeeded, and the part exists. A name that is not in the
  // archive is a success without a value, as Big.xml shows at the end of this test, differing from
  // big.xml only in case.
  ASSERT_TRUE(whole && *whole);
  // A part of exactly the limit is accepted whole; the next read, one byte longer, is refused.
  EXPECT_EQ((*whole)->size(), kPartLimitBytes);
  auto too_large = read_docx_part(*package, "big.xml");
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message(), "big.xml expands to more than the 64 MB limit");
  EXPECT_EQ(read_docx_part(*package, "Big.xml").value(), std::nullopt);
}

TEST(DocxText, OversizedMainPart) {
  // The limit must hold whichever method expands the data, so deflate, bzip2, LZMA and XZ are each
  // tried and must give the same message.
  for (std::uint16_t method : {8, 12, 14, 95}) {
    EXPECT_EQ(read(build_zip({oversized_entry("word/document.xml", method)})),
              (Texts{"error: word/document.xml expands to more than the 64 MB limit"}))
        << method;
  }
}

// The expected list also fixes how multi-level labels look: 1.1 joins the counters of two levels,
// and the lower counter restarts under clause 2, giving 2.1 and not 2.3. Entries without a bar
// have no label.
TEST(DocxText, WordProcessorFileWithListsAndTrackedChanges) {
  EXPECT_EQ(
      read(testing::fixture("lists.docx")),
      (Texts{"Services Agreement", "1.|Definitions",
             "1.1|Services means the work described in the order.",
             "1.2|Fees means the sums payable under clause 3.", "(a)|including expenses; and",
             "(b)|excluding taxes.", "2.|Payment", "2.1|Invoices are payable within sixty days.",
             "i.|First recital", "ii.|Second recital", "Acme Holdings", "Brightwater Trading"}));
}

// The file an archiver repacked reads as the word processor's deflated one;
// the methods no library of the platform decodes are refused by number.
TEST(DocxText, ArchiverRepacksReadLikeTheDeflatedFile) {
  Texts deflated = read(testing::fixture("lists.docx"));
  // Without this check a failed read of the base file would give a single error string, and
  // repacked files failing in the same way would still compare equal.
  ASSERT_EQ(deflated.size(), 12u);
  struct Case {
    std::string file;
    Texts texts;
  };
  // The refusals name the part and the method number, 9 for Deflate64 and 98 for PPMd. They fail
  // the whole document because the main part is the one that cannot be expanded.
  for (const auto& c : std::vector<Case>{
           {"lists-bzip2.docx", deflated},
           {"lists-lzma.docx", deflated},
           {"lists-lzma-sized.docx", deflated},
           {"lists-xz.docx", deflated},
           {"lists-deflate64.docx",
            {"error: word/document.xml is unreadable: unsupported compression method (9)"}},
           {"lists-ppmd.docx",
            {"error: word/document.xml is unreadable: unsupported compression method (98)"}},
       }) {
    EXPECT_EQ(read(testing::fixture(c.file)), c.texts) << c.file;
  }
}

}  // namespace
}  // namespace pelr::documents::docx
