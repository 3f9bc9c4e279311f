/*
 * Checks that Uuid reads several spellings of an id, explains each refusal precisely, generates
 * random and name-based ids, and works as a key in ordered and hashed containers. Parsing is the
 * base for the rest: the later tests build their ids from text, and the writer gives the one
 * spelling that results are compared with. Error messages are compared in full, so their wording
 * and character positions are part of what is fixed here.
 */
#include "base/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelr {
namespace {

constexpr std::string_view kCanonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";

TEST(Uuid, ReadsEveryAcceptedFormAndWritesLowerCaseHyphenated) {
  // Case, hyphens, braces and the URN prefix are lost in parsing, so ids that came in differently
  // can be compared by their written form.
  for (std::string_view text : {
           "67e55044-10b1-426f-9247-bb680e5fe0c8",
           "67E55044-10B1-426F-9247-BB680E5FE0C8",
           "67e55044-10B1-426f-9247-Bb680e5FE0c8",
           "67e5504410b1426f9247bb680e5fe0c8",
           "67E5504410B1426F9247BB680E5FE0C8",
           "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
           "{67E55044-10B1-426F-9247-BB680E5FE0C8}",
           "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
           "urn:uuid:67E55044-10B1-426F-9247-BB680E5FE0C8",
       }) {
    SCOPED_TRACE(text);
    const Result<Uuid> id = Uuid::parse(text);
    ASSERT_TRUE(id) << id.error().message();
    EXPECT_EQ(id->to_string(), kCanonical);
  }
}

TEST(Uuid, RefusesOtherTextWithItsReason) {
  struct Case {
    std::string_view text;
    UuidError kind;
    std::string_view reason;
  };
  // A wrong character is reported before any fault of shape, so not-a-uuid fails on its n and not
  // on its length. Without hyphens the total length is judged. With hyphens, or inside a wrapper,
  // the number of groups comes first and then the first group of the wrong length. A hyphen at the
  // end opens an empty sixth group. Positions start at 1, and an unclosed brace counts as a wrong
  // character.
  const std::vector<Case> cases = {
      {"not-a-uuid", UuidError::kInvalidCharacter,
       "invalid character: expected a hexadecimal digit or `-`, found 'n' at 1"},
      {"", UuidError::kInvalidLength,
       "invalid length: expected 36 characters with hyphens or 32 hexadecimal digits without, "
       "found 0"},
      {"67e5504410b1426f9247bb680e5fe0c", UuidError::kInvalidLength,
       "invalid length: expected 36 characters with hyphens or 32 hexadecimal digits without, "
       "found 31"},
      {"67e5504410b1426f9247bb680e5fe0c8a", UuidError::kInvalidLength,
       "invalid length: expected 36 characters with hyphens or 32 hexadecimal digits without, "
       "found 33"},
      // The braced and URN forms wrap the hyphenated form only.
      {"{67e5504410b1426f9247bb680e5fe0c8}", UuidError::kInvalidGroupCount,
       "invalid group count: expected 5 groups of digits joined by `-`, found 1"},
      {"urn:uuid:67e5504410b1426f9247bb680e5fe0c8", UuidError::kInvalidGroupCount,
       "invalid group count: expected 5 groups of digits joined by `-`, found 1"},
      // The prefix is matched as written.
      {"URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8", UuidError::kInvalidCharacter,
       "invalid character: expected a hexadecimal digit or `-`, found 'U' at 1"},
      {"{67e55044-10b1-426f-9247-bb680e5fe0c8", UuidError::kInvalidCharacter,
       "invalid character: expected a hexadecimal digit or `-`, found '{' at 1"},
      {" 67e55044-10b1-426f-9247-bb680e5fe0c8", UuidError::kInvalidCharacter,
       "invalid character: expected a hexadecimal digit or `-`, found ' ' at 1"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c8\n", UuidError::kInvalidCharacter,
       "invalid character: expected a hexadecimal digit or `-`, found '\\n' at 37"},
      {"67e55044-10b1-426f-9247-bb680e5fe0g8", UuidError::kInvalidCharacter,
       "invalid character: expected a hexadecimal digit or `-`, found 'g' at 35"},
      // Positions count characters, not bytes, and include the prefix.
      {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fé0c8", UuidError::kInvalidCharacter,
       "invalid character: expected a hexadecimal digit or `-`, found 'é' at 42"},
      {"67e55044-10b1426f-9247-bb680e5fe0c8", UuidError::kInvalidGroupCount,
       "invalid group count: expected 5 groups of digits joined by `-`, found 4"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c8-", UuidError::kInvalidGroupCount,
       "invalid group count: expected 5 groups of digits joined by `-`, found 6"},
      {"67e5504-410b1-426f-9247-bb680e5fe0c8", UuidError::kInvalidGroupLength,
       "invalid group length in group 1: expected 8 digits, found 7"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c", UuidError::kInvalidGroupLength,
       "invalid group length in group 5: expected 12 digits, found 11"},
      {"{67e55044-10b1-426f-9247-bb680e5fe0c}", UuidError::kInvalidGroupLength,
       "invalid group length in group 5: expected 12 digits, found 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<Uuid> id = Uuid::parse(c.text);
    ASSERT_FALSE(id);
    EXPECT_TRUE(id.error().is(c.kind));
    EXPECT_EQ(id.error().message(), c.reason);
  }
}

TEST(Uuid, InvalidUtf8IsReportedAsAReplacementCharacter) {
  // The final 8 is written as \x38 because a plain 8 after \xff would be read as part of that
  // escape. The bad byte follows 24 characters of groups and hyphens and 10 more digits, hence
  // position 35.
  const Result<Uuid> id = Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0\xff\x38");
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().message(),
            "invalid character: expected a hexadecimal digit or `-`, found '\xEF\xBF\xBD' at 35");
}

TEST(Uuid, RandomIdsAreVersion4Variant1AndDistinct) {
  std::set<Uuid> seen;
  for (int i = 0; i < 1000; ++i) {
    const Uuid id = Uuid::new_v4();
    EXPECT_EQ(id.version(), 4);
    // The top two bits of byte 8 hold the variant and must be 10, which leaves 0x80 to 0xBF as
    // possible values.
    EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
    EXPECT_FALSE(id.is_nil());
    seen.insert(id);
  }
  // Ids that compare equal would collapse in the set. With 122 random bits, a chance repeat among
  // 1000 is not a practical concern.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, NameBasedIdsFollowTheStandardVectors) {
  // The namespace that the UUID standard reserves for DNS names. Name-based ids depend on nothing
  // but the namespace and the name, so the expected texts can be fixed.
  const Uuid dns = *Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  EXPECT_EQ(Uuid::new_v5(dns, "www.example.com").to_string(),
            "2ed6657d-e927-568b-95e1-2665a8aea6a2");
  EXPECT_EQ(Uuid::new_v5(dns, "python.org").to_string(), "886313e1-3b8a-5372-9b90-0c9aee199e5d");

  // A binary name: three ids' bytes in a row, as review rows are named.
  const Uuid name_space = *Uuid::parse("33333333-3333-4333-8333-000000000000");
  std::string name;
  for (std::string_view text :
       {"11111111-1111-4111-8111-111111111111", "22222222-2222-4222-8222-222222222222",
        "44444444-4444-4444-8444-444444444444"}) {
    // The bytes are copied out because the parsed result is a temporary that is gone after this
    // statement. The name is then 48 raw bytes; joining the texts instead would give a different
    // id.
    const Uuid::Bytes bytes = Uuid::parse(text)->bytes();
    name.append(bytes.begin(), bytes.end());
  }
  const Uuid row = Uuid::new_v5(name_space, name);
  EXPECT_EQ(row.to_string(), "4d94e72e-d76c-5c2d-8323-b74911d5e025");
  EXPECT_EQ(row.version(), 5);
  EXPECT_EQ(Uuid::new_v5(name_space, name), row);
}

TEST(Uuid, NilComparisonAndHashing) {
  EXPECT_TRUE(Uuid().is_nil());
  EXPECT_EQ(Uuid().to_string(), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(*Uuid::parse("00000000000000000000000000000000"), Uuid());

  // The only non-zero byte is the last one here and the first one in high. Comparing from the
  // wrong end would therefore reverse the order.
  const Uuid low = *Uuid::parse("00000000-0000-0000-0000-0000000000ff");
  const Uuid high = *Uuid::parse("01000000-0000-0000-0000-000000000000");
  EXPECT_LT(Uuid(), low);
  EXPECT_LT(low, high);  // byte order, the order of the text form
  EXPECT_EQ(*Uuid::parse("{01000000-0000-0000-0000-000000000000}"), high);

  std::unordered_map<Uuid, int> map;
  map[low] = 1;
  map[high] = 2;
  map[Uuid()] = 3;
  EXPECT_EQ(map.size(), 3u);
  // The lookup goes through another spelling of the same id, so equality and hash must both depend
  // on the bytes alone.
  EXPECT_EQ(map.at(*Uuid::parse("01000000000000000000000000000000")), 2);
  EXPECT_EQ(map.at(Uuid()), 3);
}

}  // namespace
}  // namespace pelr
