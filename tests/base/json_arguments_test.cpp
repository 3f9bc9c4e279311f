// IPC command arguments: each key read in order, with the argument error
// texts around the reader's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"

namespace pelr::json {
namespace {

struct Pair {
  std::string provider;
  std::string model;
};

}  // namespace

// A specialisation must stand in a namespace that encloses the template, so the unnamed namespace
// is closed before it and opened again after. It also has to come before the first use of
// Codec<Pair>.
template <>
struct Codec<Pair> {
  static const Record<Pair>& shape() {
    // The order of the fields matters: it is the order in which an array is read, so [\"p\",\"m\"]
    // gives provider p and model m. The name appears in the error texts.
    static const Record<Pair> r{"ProviderSelection", field("provider", &Pair::provider),
                                field("model", &Pair::model)};
    return r;
  }
};

namespace {

Value payload(std::string_view text) {
  // The result is used unchecked, so the text must be valid JSON.
  return *parse(text);
}

TEST(JsonArguments, RequiredKeysAndTheirErrors) {
  struct Case {
    std::string payload;
    std::string error;
  };
  // An empty array has no keys and so gives the same error as an empty object. A null, by
  // contrast, counts as present with the wrong type when the key is required.
  for (const Case& c : std::vector<Case>{
           {R"({})",
            "invalid args `matterId` for command `get_matter`: command get_matter missing "
            "required key matterId"},
           {R"([])",
            "invalid args `matterId` for command `get_matter`: command get_matter missing "
            "required key matterId"},
           {R"({"matterId":42})",
            "invalid args `matterId` for command `get_matter`: invalid type: integer `42`, "
            "expected a formatted UUID string"},
           {R"({"matterId":null})",
            "invalid args `matterId` for command `get_matter`: invalid type: null, expected a "
            "formatted UUID string"},
           {R"({"matterId":"nope"})",
            "invalid args `matterId` for command `get_matter`: UUID parsing failed: "},
       }) {
    // Arguments is given a pointer to this value, so the value is kept in a named variable that
    // outlives it.
    Value p = payload(c.payload);
    auto id = Arguments("get_matter", &p).required<Uuid>("matterId");
    ASSERT_FALSE(id) << c.payload;
    // Compares only the start, because the last row leaves out the detail that follows the UUID
    // error.
    EXPECT_TRUE(id.error().message().starts_with(c.error)) << id.error().message();
    EXPECT_FALSE(has_place(id.error()));
  }
  // Keys not asked for are passed over, and the upper-case UUID is printed in lower case.
  Value p = payload(R"({"other":1,"matterId":"67E55044-10B1-426F-9247-BB680E5FE0C8"})");
  auto id = Arguments("get_matter", &p).required<Uuid>("matterId");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->to_string(), "67e55044-10b1-426f-9247-bb680e5fe0c8");
}

TEST(JsonArguments, BytesPayloadsHaveNoKeys) {
  // A null pointer stands for a call whose payload was raw bytes.
  Arguments args("attach_document", nullptr);
  EXPECT_EQ(args.required<std::string>("sourcePath").error().message(),
            "invalid args `sourcePath` for command `attach_document`: command attach_document "
            "expected a value for key sourcePath but the IPC call used a bytes payload");
  // Even an optional key is an error here, not a missing value: the result itself is false.
  EXPECT_FALSE(args.optional<std::string>("tokenHeader"));
}

TEST(JsonArguments, OptionalKeysMissingOrNullAreNone) {
  for (std::string_view text : {R"({"name":"n"})", R"({"name":"n","tokenHeader":null})"}) {
    Value p = payload(text);
    auto header = Arguments("add_connector", &p).optional<std::string>("tokenHeader");
    // Two layers are checked: the read succeeded, and the optional inside it is empty.
    ASSERT_TRUE(header) << text;
    EXPECT_FALSE(header->has_value()) << text;
  }
  Value p = payload(R"({"tokenHeader":"X-Token","selection":5})");
  Arguments args("add_connector", &p);
  EXPECT_EQ(args.optional<std::string>("tokenHeader")->value(), "X-Token");
  // Optional covers a missing or null key only; a value of the wrong type is still an error.
  EXPECT_EQ(args.optional<Pair>("selection").error().message(),
            "invalid args `selection` for command `add_connector`: invalid type: integer `5`, "
            "expected struct ProviderSelection");
}

TEST(JsonArguments, RecordsReadAsObjectsOrArrays) {
  // Arrays must have exactly two elements, so b with 3 and c with 1 fail, each with its own text.
  // Objects may have their keys in any order and carry extra ones, as e does, but d fails because
  // provider is absent.
  Value p = payload(
      R"({"a":["p","m"],"b":["p","m","x"],"c":["p"],"d":{"model":"m","x":1},"e":{"model":"m","provider":"p","extra":[]}})");
  Arguments args("set_provider_selection", &p);
  EXPECT_EQ(args.required<Pair>("a")->model, "m");
  EXPECT_EQ(args.required<Pair>("b").error().message(),
            "invalid args `b` for command `set_provider_selection`: invalid length 3, expected "
            "fewer elements in array");
  EXPECT_EQ(args.required<Pair>("c").error().message(),
            "invalid args `c` for command `set_provider_selection`: invalid length 1, expected "
            "struct ProviderSelection with 2 elements");
  EXPECT_EQ(args.required<Pair>("d").error().message(),
            "invalid args `d` for command `set_provider_selection`: missing field `provider`");
  EXPECT_EQ(args.required<Pair>("e")->provider, "p");
}

}  // namespace
}  // namespace pelr::json
