// Reading and writing typed values: records, value enums and tagged enums,
// with the texts their errors carry.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/json.h"

namespace pelr::json {
namespace {

// Each value has two accepted names in the codec below, one of which is used for writing.
enum class Tier { kDesktop, kSingle, kTeam };

// Both strings are required when read, but either may be empty. The defaulted comparison here and
// in the other types lets tests compare whole values.
struct Selection {
  std::string provider;
  std::string model;
  friend bool operator==(const Selection&, const Selection&) = default;
};

// The two optional members are left out of the written text when empty, unlike
// `Created::selection`, which is written as null.
struct Citation {
  std::uint32_t number = 0;
  std::string label;
  std::optional<Uuid> document_id;
  std::optional<std::string> span;
  friend bool operator==(const Citation&, const Citation&) = default;
};

// `brief` may be missing from the text and is then filled with a default. The other two members
// must be present.
struct Section {
  Uuid id;
  std::string title;
  std::string brief;
  friend bool operator==(const Section&, const Section&) = default;
};

// A small event enum shaped like the stored ones.
struct Created {
  // This alternative mixes the kinds of field a codec must handle: an identifier, a string, an
  // enum, a list of enums, an optional record and a time.
  Uuid id;
  std::string name;
  Tier tier = Tier::kDesktop;
  std::vector<Tier> tiers;
  std::optional<Selection> selection;
  UtcTime at;
  friend bool operator==(const Created&, const Created&) = default;
};
// Two required fields of string form make this the usual subject for missing, duplicate and
// reordered keys.
struct Closed {
  Uuid id;
  UtcTime closed_at;
  friend bool operator==(const Closed&, const Closed&) = default;
};
// Three integer types of different width and sign, so that each range limit can be tested apart
// from the others.
struct Sized {
  std::uint64_t size_bytes = 0;
  std::uint8_t confidence = 0;
  std::int32_t delta = 0;
  friend bool operator==(const Sized&, const Sized&) = default;
};
// Has no fields, so its written form is the tag alone. It still needs a comparison for the variant
// holding it to be comparable.
struct Deleted {
  friend bool operator==(const Deleted&, const Deleted&) = default;
};
using Event = std::variant<Created, Closed, Sized, Deleted>;

// A nested choice whose tag may also be an index.
struct Text {
  std::vector<std::string> paragraphs;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Failed {
  std::string reason;
  friend bool operator==(const Failed&, const Failed&) = default;
};
using Outcome = std::variant<Text, Failed>;

// Places a tagged enum inside a record, which changes how its errors are reported: they gain a
// place that the same errors lack when the enum is the whole text.
struct Extraction {
  std::uint32_t page_count = 0;
  Outcome outcome;
  friend bool operator==(const Extraction&, const Extraction&) = default;
};

}  // namespace

// The codecs stand outside the unnamed namespace because a specialization must be declared in a
// namespace that encloses the primary template, and an unnamed one does not.
template <>
struct Codec<Tier> {
  // The table is a function-local static: it is built on the first call and the same object is
  // returned from then on.
  static const Enum<Tier>& shape() {
    // An entry marked `false` is understood when read but not chosen when writing, so `byok` comes
    // back out as `desktopByok`. Error messages list the names in this order, including those
    // marked `false`.
    static const Enum<Tier> e{
        {"byok", Tier::kDesktop, false},  {"desktopByok", Tier::kDesktop},
        {"online", Tier::kSingle, false}, {"serverManagedSingle", Tier::kSingle},
        {"hosted", Tier::kTeam, false},   {"serverManagedTeam", Tier::kTeam}};
    return e;
  }
};

template <>
struct Codec<Selection> {
  static const Record<Selection>& shape() {
    // The order of the fields matters three times over: it is the order of the written keys, the
    // meaning of each place in the array form, and the order in which missing fields are reported.
    // So `["p",""]` reads as provider `p` with an empty model.
    static const Record<Selection> r{"Selection", field("provider", &Selection::provider),
                                     field("model", &Selection::model)};
    return r;
  }
};

template <>
struct Codec<Citation> {
  static const Record<Citation>& shape() {
    // `omit_when_absent` affects writing. In the array form these fields still take up their
    // places, so four elements are expected even when the last two would be empty.
    static const Record<Citation> r{"Citation", field("number", &Citation::number),
                                    field("label", &Citation::label),
                                    field("documentId", &Citation::document_id, omit_when_absent),
                                    field("span", &Citation::span, omit_when_absent)};
    return r;
  }
};

template <>
struct Codec<Section> {
  static const Record<Section>& shape() {
    // The fallback of `brief` applies when the key is missing. An explicit null is still read as a
    // string and refused.
    static const Record<Section> r{"Section", field("id", &Section::id),
                                   field("title", &Section::title),
                                   field_or("brief", &Section::brief, std::string())};
    return r;
  }
};

// Gives each alternative a tag, used in the text, and a name, used in messages such as `struct
// variant Event::Closed`. Reordering the fields of an alternative changes the meaning of its array
// form.
template <>
struct Codec<Event> {
  static const TaggedEnum<Event>& shape() {
    // `selection` has no `omit_when_absent`, so an empty one is written as null. Index tags are
    // not turned on here, so an integer as `type` is refused.
    static const TaggedEnum<Event> e{
        {.name = "Event"},
        variant<Created>("created", "Created", field("id", &Created::id),
                         field("name", &Created::name), field("tier", &Created::tier),
                         field("tiers", &Created::tiers), field("selection", &Created::selection),
                         field("at", &Created::at)),
        variant<Closed>("closed", "Closed", field("id", &Closed::id),
                        field("closed_at", &Closed::closed_at)),
        variant<Sized>("sized", "Sized", field("size_bytes", &Sized::size_bytes),
                       field("confidence", &Sized::confidence), field("delta", &Sized::delta)),
        variant<Deleted>("deleted", "Deleted")};
    return e;
  }
};

template <>
struct Codec<Outcome> {
  static const TaggedEnum<Outcome>& shape() {
    // With `index_tags` on, `type` may also be a number giving the place in this list: 0 is `text`
    // and 1 is `failed`. Swapping the two lines would therefore change what such texts mean.
    static const TaggedEnum<Outcome> e{
        {.name = "Outcome", .index_tags = true},
        variant<Text>("text", "Text", field("paragraphs", &Text::paragraphs)),
        variant<Failed>("failed", "Failed", field("reason", &Failed::reason))};
    return e;
  }
};

template <>
struct Codec<Extraction> {
  static const Record<Extraction>& shape() {
    static const Record<Extraction> r{"Extraction", field("pageCount", &Extraction::page_count),
                                      field("outcome", &Extraction::outcome)};
    return r;
  }
};

namespace {

// Written in the form the writer produces, lower case with hyphens, so that texts built from it
// can serve as expected output too. Its 36 characters also enter into an expected column further
// down.
constexpr std::string_view kId = "67e55044-10b1-426f-9247-bb680e5fe0c8";

// Already in UTC with a `Z` and no fraction, which is how the writer gives a whole second.
constexpr std::string_view kTime = "2025-03-01T09:15:00Z";

// The counterpart for typed reads of the parser's helper: a success becomes `(read)`, so a wrongly
// accepted text fails the comparison with a clear message.
template <class T>
std::string error_of(const Result<T>& r) {
  return r ? "(read)" : r.error().message();
}

// Puts the tag first and the fields in codec order, exactly as the writer does. The same string
// can thus be used as input and as the expected result of a round trip.
std::string closed_text() {
  return std::string(R"({"type":"closed","id":")") + std::string(kId) + R"(","closed_at":")" +
         std::string(kTime) + R"("})";
}

// The time goes in with an offset and comes out in UTC: 11:15:00.250 at +02:00 is 09:15:00.250Z,
// with the milliseconds kept.
TEST(JsonTagged, WritesTypeFirstThenFieldsInOrder) {
  Created c{*Uuid::parse(kId), "n",
            Tier::kTeam,       {Tier::kDesktop},
            std::nullopt,      *UtcTime::parse_rfc3339_lenient("2025-03-01T11:15:00.250+02:00")};
  EXPECT_EQ(write(Event{c}),
            R"({"type":"created","id":"67e55044-10b1-426f-9247-bb680e5fe0c8","name":"n",)"
            R"("tier":"serverManagedTeam","tiers":["desktopByok"],"selection":null,)"
            R"("at":"2025-03-01T09:15:00.250Z"})");
  EXPECT_EQ(write(Event{Deleted{}}), R"({"type":"deleted"})");
}

// When the tag comes last, the fields ahead of it must be held until the alternative is known.
// Both orders have to give equal values, and writing moves the tag back to the front.
TEST(JsonTagged, TheTagMayStandAnywhere) {
  auto first = read_text<Event>(closed_text());
  ASSERT_TRUE(first) << first.error().message();
  auto last = read_text<Event>(std::string(R"({"closed_at":")") + std::string(kTime) +
                               R"(","id":")" + std::string(kId) + R"(","type":"closed"})");
  ASSERT_TRUE(last) << last.error().message();
  EXPECT_EQ(*first, *last);
  EXPECT_EQ(write(*last), closed_text());
  // The key is compared after its escapes are decoded.
  auto escaped = read_text<Event>(R"({"\u0074ype":"deleted"})");
  ASSERT_TRUE(escaped);
  EXPECT_TRUE(std::holds_alternative<Deleted>(*escaped));
}

// The first phase walks the text looking for the tag, so its errors know where they occurred. The
// second, tested further down, reads the fields of the chosen alternative from what was held back.
TEST(JsonTagged, FirstPhaseErrorsCarryTheirPlace) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string list = "one of `created`, `closed`, `sized`, `deleted`";
  // The place is the last character consumed. A bad string or number as tag has been read, so the
  // column is its end: `"Closed"` fills columns 9 to 16. An array or object is refused before it
  // is entered, so the column is the one before its bracket, 8 for `["closed"]`. A repeated `type`
  // is reported at the end of the second key, before its value is looked at.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"Closed"})",
            "unknown variant `Closed`, expected " + list + " at line 1 column 16"},
           {R"({"type":"closed "})",
            "unknown variant `closed `, expected " + list + " at line 1 column 17"},
           {R"({"type":""})", "unknown variant ``, expected " + list + " at line 1 column 10"},
           {R"({"id":1})", "missing field `type` at line 1 column 8"},
           {R"({})", "missing field `type` at line 1 column 2"},
           {R"([])", "missing field `type` at line 1 column 2"},
           {R"({"type":"deleted","type":"deleted"})", "duplicate field `type` at line 1 column 24"},
           {R"({"type":0})",
            "invalid type: integer `0`, expected variant identifier at line 1 column 9"},
           {R"({"type":null})",
            "invalid type: null, expected variant identifier at line 1 column 12"},
           {R"({"type":["closed"]})",
            "invalid type: sequence, expected variant identifier at line 1 column 8"},
           {R"([{"a":1}])", "invalid type: map, expected variant identifier at line 1 column 1"},
           {R"("closed")",
            "invalid type: string \"closed\", expected internally tagged enum Event at line 1 "
            "column 8"},
           {"\n 5",
            "invalid type: integer `5`, expected internally tagged enum Event at line 2 column 2"},
           {"null", "invalid type: null, expected internally tagged enum Event at line 1 column 4"},
           // The tag is read when met: a later syntax error is never reached.
           {R"({"type":"bogus", oops)",
            "unknown variant `bogus`, expected " + list + " at line 1 column 15"},
           // Held-back values are parsed in full.
           {R"({"type":"deleted","x":[1,})", "expected value at line 1 column 26"},
           {R"({"type":"deleted"} x)", "trailing characters at line 1 column 20"},
           {"", "EOF while parsing a value at line 1 column 0"},
       }) {
    EXPECT_EQ(error_of(read_text<Event>(c.text)), c.error) << c.text;
  }
}

// The innermost array is empty, so `depth` is the exact number of levels added.
std::string nested_arrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonTagged, NestingIsLimitedInsideSkippedValuesToo) {
  // The event object is the first level: an unknown key may hold 126 more.
  EXPECT_TRUE(read_text<Event>(R"({"type":"deleted","x":)" + nested_arrays(126) + "}"));
  // The object is level 1 and 127 arrays bring the total to 128, one too many. The text before the
  // arrays is 22 characters long, so the last bracket stands at 22 + 127 = 149.
  EXPECT_EQ(error_of(read_text<Event>(R"({"type":"deleted","x":)" + nested_arrays(127) + "}")),
            "recursion limit exceeded at line 1 column 149");
  // The array form counts the same way: 11 characters come first, hence 11 + 127 = 138. The depth
  // error comes before any complaint that `deleted` takes no elements.
  EXPECT_EQ(error_of(read_text<Event>(R"(["deleted",)" + nested_arrays(127) + "]")),
            "recursion limit exceeded at line 1 column 138");
}

// Fields are read after the text has been walked, so for an enum that is the whole text these
// errors have no place to report.
TEST(JsonTagged, SecondPhaseErrorsCarryNoPlace) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string id = std::string(kId);
  const std::string t = std::string(kTime);
  // Fields are taken in the order of the text and the first fault ends the read: `"id":5,"id":"x"`
  // reports the wrong type, not the duplicate. Missing fields are looked for after that, in codec
  // order, so a bad `tier` is reported although `tiers` and `at` are missing as well.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"closed"})", "missing field `id`"},
           {R"({"type":"closed","closed_at":")" + t + R"("})", "missing field `id`"},
           {R"({"type":"closed","id":")" + id + R"("})", "missing field `closed_at`"},
           {R"({"type":"closed","id":")" + id + R"(","id":")" + id + R"("})",
            "duplicate field `id`"},
           {R"({"type":"closed","id":null,"closed_at":")" + t + R"("})",
            "invalid type: null, expected a formatted UUID string"},
           {R"({"type":"closed","id":5,"id":"x"})",
            "invalid type: integer `5`, expected a formatted UUID string"},
           {R"({"type":"closed","id":"not-a-uuid","closed_at":")" + t + R"("})",
            "UUID parsing failed: "},
           {R"({"type":"closed","id":")" + id + R"(","closed_at":5})",
            "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
           {R"({"type":"closed","id":")" + id + R"(","closed_at":"2025-03-01T09:15:00"})", ""},
           // Phase-2 errors win over trailing characters.
           {R"({"type":"closed"} x)", "missing field `id`"},
           {R"({"type":"created","id":")" + id + R"(","name":"n","tier":"Byok"})",
            "unknown variant `Byok`, expected one of `byok`, `desktopByok`, `online`, "
            "`serverManagedSingle`, `hosted`, `serverManagedTeam`"},
           {R"({"type":"created","id":")" + id + R"(","name":"n","tier":"byok","tiers":"byok"})",
            "invalid type: string \"byok\", expected a sequence"},
           {R"({"type":"created","id":")" + id + R"(","name":"n","tier":["byok"]})",
            "invalid type: sequence, expected string or map"},
           {R"({"type":"created","id":")" + id +
                R"(","name":"n","tier":"byok","tiers":[],"selection":{"model":"m"}})",
            "missing field `provider`"},
       }) {
    std::string error = error_of(read_text<Event>(c.text));
    // Comparing the start is enough here, because the rest of a message such as the UUID one is
    // left open by this test.
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << "\n" << error;
    EXPECT_EQ(error.find(" at line "), std::string::npos) << c.text << "\n" << error;
    // Success is ruled out separately, since a loose prefix would not tell a value that was read
    // from a failure.
    EXPECT_NE(error, "(read)") << c.text;
  }
}

// The unknown key `x` appears twice with different values and is not reported as a duplicate: that
// check covers known fields. Nothing of the unknown keys is kept, so the result is the plain text
// again.
TEST(JsonTagged, UnknownKeysAreSkippedAndDroppedOnWrite) {
  auto e = read_text<Event>(R"({"x":[1,{"y":null}],"type":"closed","x":{"z":[]},"id":")" +
                            std::string(kId) + R"(","extra":"\u0000","closed_at":")" +
                            std::string(kTime) + R"("})");
  ASSERT_TRUE(e) << e.error().message();
  EXPECT_EQ(write(*e), closed_text());
}

TEST(JsonTagged, OptionalFieldsReadNullOrMissingAlikeAndWriteNull) {
  // The closing brace is left off on purpose, so that each case below can add its own `selection`
  // or none.
  const std::string head = R"({"type":"created","id":")" + std::string(kId) +
                           R"(","name":"","tier":"online","tiers":[],"at":")" + std::string(kTime) +
                           R"(")";
  auto missing = read_text<Event>(head + "}");
  auto null = read_text<Event>(head + R"(,"selection":null})");
  ASSERT_TRUE(missing) << missing.error().message();
  ASSERT_TRUE(null) << null.error().message();
  EXPECT_EQ(*missing, *null);
  EXPECT_EQ(write(*missing), write(*null));
  // Equality of the two outputs would also hold if both left the key out, so its presence is
  // checked on its own.
  EXPECT_NE(write(*missing).find(R"("selection":null)"), std::string::npos);
  // An empty string inside the record counts as a value and is kept, not treated as absent.
  auto with = read_text<Event>(head + R"(,"selection":{"provider":"p","model":""}})");
  ASSERT_TRUE(with) << with.error().message();
  EXPECT_EQ(std::get<Created>(*with).selection, (Selection{"p", ""}));
}

// In the array form the position replaces the key, so the tag must be first and the fields follow
// in codec order. Writing turns it back into an object.
TEST(JsonTagged, ArrayFormHoldsTheTagThenTheFields) {
  const std::string id = std::string(kId);
  const std::string t = std::string(kTime);
  auto e = read_text<Event>(R"(["closed",")" + id + R"(",")" + t + R"("])");
  ASSERT_TRUE(e) << e.error().message();
  EXPECT_EQ(write(*e), closed_text());
  struct Case {
    std::string text;
    std::string error;
  };
  // The lengths in the messages leave out the tag: `["closed"]` has length 0 and `["deleted",1,2]`
  // length 2. Too few elements name the struct variant that was expected, while too many give just
  // the count allowed.
  for (const Case& c : std::vector<Case>{
           {R"(["closed"])",
            "invalid length 0, expected struct variant Event::Closed with 2 elements"},
           {R"(["closed",")" + id + R"("])",
            "invalid length 1, expected struct variant Event::Closed with 2 elements"},
           {R"(["closed",")" + id + R"(",")" + t + R"(",1])",
            "invalid length 3, expected 2 elements in sequence"},
           {R"(["deleted",1,2])", "invalid length 2, expected 0 elements in sequence"},
           {R"(["sized",1])",
            "invalid length 1, expected struct variant Event::Sized with 3 elements"},
       }) {
    EXPECT_EQ(error_of(read_text<Event>(c.text)), c.error) << c.text;
  }
  // With no fields to fill, the tag alone is a complete array form.
  EXPECT_TRUE(read_text<Event>(R"(["deleted"])"));
}

// Nothing is rounded or cut to fit: a number either is an integer within the range of the field or
// is refused.
TEST(JsonTagged, IntegersAreExactAndRangeChecked) {
  struct Case {
    std::string size, confidence, delta;
    std::string error;
  };
  // `invalid type` and `invalid value` are different faults. 256 is an integer but too large for
  // u8, so its value is wrong. 18446744073709551616 is one above the unsigned maximum, was parsed
  // as a float, and so has the wrong type, as have `5.0` and `1e3` despite being whole.
  for (const Case& c : std::vector<Case>{
           {"18446744073709551615", "255", "-2147483648", ""},
           {"0", "0", "2147483647", ""},
           {"18446744073709551616", "0", "0",
            "invalid type: floating point `1.8446744073709552e19`, expected u64"},
           {"-1", "0", "0", "invalid value: integer `-1`, expected u64"},
           {"1.5", "0", "0", "invalid type: floating point `1.5`, expected u64"},
           {"5.0", "0", "0", "invalid type: floating point `5.0`, expected u64"},
           {"1e3", "0", "0", "invalid type: floating point `1000.0`, expected u64"},
           {"-0", "0", "0", "invalid type: floating point `-0.0`, expected u64"},
           {"\"5\"", "0", "0", "invalid type: string \"5\", expected u64"},
           {"0", "256", "0", "invalid value: integer `256`, expected u8"},
           {"0", "0", "2147483648", "invalid value: integer `2147483648`, expected i32"},
           {"0", "0", "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
       }) {
    // The keys are in codec order without spaces, so for accepted input the written form must
    // equal this text character by character.
    std::string text = R"({"type":"sized","size_bytes":)" + c.size + R"(,"confidence":)" +
                       c.confidence + R"(,"delta":)" + c.delta + "}";
    auto e = read_text<Event>(text);
    // An empty `error` marks a case that must be read. The limits of all three types are among
    // them.
    if (c.error.empty()) {
      ASSERT_TRUE(e) << text << ": " << e.error().message();
      EXPECT_EQ(write(*e), text);
    } else {
      EXPECT_EQ(error_of(e), c.error) << text;
    }
  }
}

// A value enum may be a plain string or an object with a single key, whose value must then stand
// for nothing.
TEST(JsonValueEnum, StringsOneKeyMapsAndTheirErrors) {
  struct Case {
    std::string text;
    Dialect dialect;
    std::string result;  // the written code, or the error
  };
  // The list in the message includes the names that are accepted but not written.
  const std::string six =
      "one of `byok`, `desktopByok`, `online`, `serverManagedSingle`, `hosted`, "
      "`serverManagedTeam`";
  // The dialects differ in what counts as nothing: both take `{"online":null}`, but an empty
  // object, as in `{"hosted":{}}`, is accepted for stored text and refused for arguments. Names
  // must match exactly, so a capital letter or a leading space makes them unknown.
  for (const Case& c : std::vector<Case>{
           {R"("byok")", Dialect::kStored, R"("desktopByok")"},
           {R"("online")", Dialect::kArguments, R"("serverManagedSingle")"},
           {R"("serverManagedTeam")", Dialect::kStored, R"("serverManagedTeam")"},
           {R"({"online":null})", Dialect::kStored, R"("serverManagedSingle")"},
           {R"({"online":null})", Dialect::kArguments, R"("serverManagedSingle")"},
           {R"({"hosted":{}})", Dialect::kStored, R"("serverManagedTeam")"},
           {R"({"hosted":{}})", Dialect::kArguments, "invalid type: map, expected unit"},
           {R"({"hosted":5})", Dialect::kStored, "invalid type: integer `5`, expected unit"},
           {R"({"Hosted":null})", Dialect::kStored, "unknown variant `Hosted`, expected " + six},
           {R"({})", Dialect::kStored, "invalid value: map, expected map with a single key"},
           {R"({"byok":null,"online":null})", Dialect::kArguments,
            "invalid value: map, expected map with a single key"},
           {R"("Byok")", Dialect::kStored, "unknown variant `Byok`, expected " + six},
           {R"(" byok")", Dialect::kStored, "unknown variant ` byok`, expected " + six},
           {R"("")", Dialect::kStored, "unknown variant ``, expected " + six},
           {"0", Dialect::kStored, "invalid type: integer `0`, expected string or map"},
           {R"(["byok"])", Dialect::kStored, "invalid type: sequence, expected string or map"},
           {"null", Dialect::kArguments, "invalid type: null, expected string or map"},
       }) {
    auto v = parse(c.text);
    ASSERT_TRUE(v);
    // Reading from a parsed value instead of from text lets the dialect be chosen, and the errors
    // then come without a place.
    auto tier = read_value<Tier>(*v, c.dialect);
    EXPECT_EQ(tier ? write(*tier) : tier.error().message(), c.result) << c.text;
  }
  // The shape can also look up a bare name, without JSON quotes around it. The names accepted for
  // reading work here too, and the error is the same as for text.
  EXPECT_EQ(Codec<Tier>::shape().parse("hosted"), Tier::kTeam);
  EXPECT_EQ(error_of(Codec<Tier>::shape().parse("x")), "unknown variant `x`, expected " + six);
}

TEST(JsonRecord, ObjectOrArrayInEitherDialect) {
  struct Case {
    std::string text;
    Dialect dialect;
    std::string result;
  };
  // Most outcomes are the same in both dialects. A surplus element shows the difference:
  // `["p","m","x"]` gives `expected fewer elements in array` for arguments and `expected 2
  // elements in sequence` for stored text. Unknown keys such as `x` are skipped, and the written
  // form goes back to codec order.
  for (const Case& c : std::vector<Case>{
           {R"({"model":"m","provider":"p","x":[]})", Dialect::kArguments,
            R"({"provider":"p","model":"m"})"},
           {R"(["p",""])", Dialect::kStored, R"({"provider":"p","model":""})"},
           {R"({})", Dialect::kArguments, "missing field `provider`"},
           {R"({"provider":"p"})", Dialect::kArguments, "missing field `model`"},
           {R"({"provider":"p","provider":"q","model":"m"})", Dialect::kStored,
            "duplicate field `provider`"},
           {R"({"provider":1,"model":"m"})", Dialect::kStored,
            "invalid type: integer `1`, expected a string"},
           {R"(["p"])", Dialect::kArguments,
            "invalid length 1, expected struct Selection with 2 elements"},
           {R"(["p","m","x"])", Dialect::kArguments,
            "invalid length 3, expected fewer elements in array"},
           {R"(["p","m","x"])", Dialect::kStored,
            "invalid length 3, expected 2 elements in sequence"},
           {"null", Dialect::kStored, "invalid type: null, expected struct Selection"},
           {R"("p")", Dialect::kArguments, "invalid type: string \"p\", expected struct Selection"},
       }) {
    auto v = parse(c.text);
    ASSERT_TRUE(v);
    auto s = read_value<Selection>(*v, c.dialect);
    EXPECT_EQ(s ? write(*s) : s.error().message(), c.result) << c.text;
  }
}

TEST(JsonRecord, AbsentOptionalsMayBeLeftOutAndDefaultsFillMissingKeys) {
  Citation bare{3, "[3]", std::nullopt, std::nullopt};
  EXPECT_EQ(write(bare), R"({"number":3,"label":"[3]"})");
  Citation full{3, "[3]", *Uuid::parse(kId), "q"};
  EXPECT_EQ(write(full),
            R"({"number":3,"label":"[3]","documentId":")" + std::string(kId) + R"(","span":"q"})");
  // One optional field is null and the other missing, and both must read as empty.
  EXPECT_EQ(read_text<Citation>(R"({"number":3,"label":"[3]","span":null})"), bare);
  // A string holding digits is not converted to a number. Column 4 is the end of `"3"`.
  EXPECT_EQ(error_of(read_text<Citation>(R"(["3","[3]"])")),
            "invalid type: string \"3\", expected u32 at line 1 column 4");
  // Optional fields may be left out of an object but not of an array, where all four places are
  // counted. The error is placed at the closing bracket, column 9.
  EXPECT_EQ(error_of(read_text<Citation>(R"([3,"[3]"])")),
            "invalid length 2, expected struct Citation with 4 elements at line 1 column 9");

  auto section = read_text<Section>(R"({"id":")" + std::string(kId) + R"(","title":"t"})");
  ASSERT_TRUE(section) << section.error().message();
  EXPECT_EQ(section->brief, "");
  // A value filled in by default is written like any other, so a text without `brief` gains the
  // key after one round trip.
  EXPECT_EQ(write(*section), R"({"id":")" + std::string(kId) + R"(","title":"t","brief":""})");
  // A null is not a missing key, so the default does not step in. Column 69 is the end of the
  // null.
  EXPECT_EQ(error_of(read_text<Section>(R"({"id":")" + std::string(kId) +
                                        R"(","title":"t","brief":null})")),
            "invalid type: null, expected a string at line 1 column 69");
}

// When a record is the whole text, faults within it carry a place, including those of an enum
// nested in it. The same missing field in a top-level `Event` is reported without one.
TEST(JsonRecord, WholeTextReadsPlaceEveryError) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A field missing from the nested enum is placed at the end of that enum's object, here column
  // 42, not at the end of the text. Of the numeric tags, 2 is an integer beyond the two
  // alternatives and so a bad value, while -1 is refused as a type. A missing field is reported
  // ahead of trailing characters, which are noticed once the record itself is complete.
  for (const Case& c : std::vector<Case>{
           {R"({"pageCount":1,"outcome":{"type":"failed"}})",
            "missing field `reason` at line 1 column 42"},
           {R"({"pageCount":1,"outcome":{"type":"Text"}})",
            "unknown variant `Text`, expected `text` or `failed` at line 1 column 39"},
           {R"({"pageCount":1,"outcome":{"type":2}})",
            "invalid value: integer `2`, expected variant index 0 <= i < 2 at line 1 column 34"},
           {R"({"pageCount":1,"outcome":{"type":-1}})",
            "invalid type: integer `-1`, expected variant identifier at line 1 column 35"},
           {R"({"pageCount":1,"outcome":"text"})",
            "invalid type: string \"text\", expected internally tagged enum Outcome at line 1 "
            "column 31"},
           {R"({"pageCount":-1,"outcome":{"type":0,"paragraphs":[]}})",
            "invalid value: integer `-1`, expected u32 at line 1 column 15"},
           {R"({"pageCount":1} x)", "missing field `outcome` at line 1 column 15"},
           {R"({"pageCount":1,"outcome":["failed","r"]} x)",
            "trailing characters at line 1 column 42"},
           {R"({"pageCount":1,"outcome":["failed","r",1]})",
            "invalid length 2, expected 1 element in sequence at line 1 column 41"},
           {R"({"pageCount":1,"outcome":["failed"]})",
            "invalid length 0, expected struct variant Outcome::Failed with 1 element at line 1 "
            "column 35"},
       }) {
    EXPECT_EQ(error_of(read_text<Extraction>(c.text)), c.error) << c.text;
  }
  // Combines a tag given by index, a tag that follows its field and keys out of order. The output
  // uses the name `failed` and codec order, so the index form is not preserved.
  auto by_index = read_text<Extraction>(R"({"outcome":{"reason":"r","type":1},"pageCount":2})");
  ASSERT_TRUE(by_index) << by_index.error().message();
  EXPECT_EQ(write(*by_index), R"({"pageCount":2,"outcome":{"type":"failed","reason":"r"}})");
}

TEST(JsonRecord, IdentifiersAndTimesAreReadInEveryFormAndWrittenInOne) {
  struct Case {
    std::string id;
    std::string time;
  };
  // Identifiers may be in upper case, in braces, with the `urn:uuid:` prefix or without hyphens.
  // Times may have an offset, a space or a small `t` as separator, a small `z`, `UTC` or a zero
  // fraction. All four pairs name the same identifier and instant, for example 11:15 at +02:00 is
  // 09:15 UTC.
  for (const Case& c : std::vector<Case>{
           {"67E55044-10B1-426F-9247-BB680E5FE0C8", "2025-03-01T11:15:00+02:00"},
           {"{67e55044-10b1-426f-9247-bb680e5fe0c8}", "2025-03-01 09:15:00z"},
           {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", "2025-03-01t09:15:00UTC"},
           {"67e5504410b1426f9247bb680e5fe0c8", "2025-03-01T09:15:00.000Z"},
       }) {
    auto e = read_text<Event>(R"({"type":"closed","id":")" + c.id + R"(","closed_at":")" + c.time +
                              R"("})");
    ASSERT_TRUE(e) << c.id << " " << c.time << ": " << e.error().message();
    // Comparing with one fixed text shows that the spelling of the input is not remembered.
    EXPECT_EQ(write(*e), closed_text());
  }
}

}  // namespace
}  // namespace pelr::json
