/*
 * Checks padded base64 in both directions against fixed pairs, and that malformed text decodes to
 * none.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelr::base {
namespace {

TEST(Base64, TheStandardAlphabetWithPaddingBothWays) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
      {std::string("\0\0", 2), "AAA="}};
  for (const auto& [bytes, encoded] : cases) {
    EXPECT_EQ(base64_encode(bytes), encoded) << encoded;
    EXPECT_EQ(base64_decode(encoded), bytes) << encoded;
  }
  // Tested one way only, since the decoder refuses empty text.
  EXPECT_EQ(base64_encode(""), "");
}

TEST(Base64, DecodingRefusesTextOutsideTheAlphabetOrOfTheWrongLength) {
  // Covers missing or partial padding, whitespace, text after the padding, and `-` and `_` from
  // the URL-safe alphabet.
  for (const std::string text :
       {"", "Zg", "Zg=", "Zm9vY", "Zm9v\n", "Zm9 ", " Zm9", "Zm-v", "Zm_v", "Zg==Zg==x"}) {
    EXPECT_EQ(base64_decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace pelr::base
