/*
 * Checks the error value that a Result carries: an enum value, whose type is the area, a message
 * and an optional typed payload. Asking for another area or payload type gives an empty answer,
 * not a failure.
 */
#include <gtest/gtest.h>

#include "base/result.h"

namespace pelr {
namespace {

enum class AlphaError { kFirst, kSecond };
enum class BetaError { kFirst };
struct Conflict {
  int expected;
  int actual;
};

Result<int> half(int n) {
  // For n = 3 the payload is {3, 2}, which is where the expected 2 below comes from.
  if (n % 2 != 0) return fail(AlphaError::kSecond, "odd", Conflict{n, n - 1});
  return n / 2;
}

TEST(Error, CarriesAreaVariantMessageAndPayload) {
  auto ok = half(4);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, 2);

  auto bad = half(3);
  ASSERT_FALSE(bad.has_value());
  const Error& e = bad.error();
  EXPECT_EQ(e.message(), "odd");
  EXPECT_TRUE(e.is(AlphaError::kSecond));
  EXPECT_FALSE(e.is(AlphaError::kFirst));
  // The same numeric code in another area is a different error.
  EXPECT_FALSE(Error(BetaError::kFirst, "x").is(AlphaError::kFirst));
  EXPECT_TRUE(e.in_area<AlphaError>());
  EXPECT_EQ(e.kind<BetaError>(), std::nullopt);
  ASSERT_NE(e.payload<Conflict>(), nullptr);
  EXPECT_EQ(e.payload<Conflict>()->actual, 2);
  EXPECT_EQ(e.payload<int>(), nullptr);
  // A prefix changes the message and keeps the kind.
  EXPECT_EQ(e.with_prefix("while halving: ").message(), "while halving: odd");
  EXPECT_TRUE(e.with_prefix("p").is(AlphaError::kSecond));
}

}  // namespace
}  // namespace pelr
