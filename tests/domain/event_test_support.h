#pragma once

// Shared helpers of the event JSON and state tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/result.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/event_codec.h"

namespace pelr::domain::testing {

template <class T>
std::string error_of(const Result<T>& r) {
  return r ? std::string("(read without error)") : r.error().message();
}

// A fixed id per small number: 00000000-0000-4000-8000-0000000000nn.
inline Uuid id(int n) {
  return *Uuid::parse("00000000-0000-4000-8000-0000000000" + std::string(n < 10 ? "0" : "") +
                      std::to_string(n));
}
inline std::string id_text(int n) {
  return id(n).to_string();
}

inline UtcTime at(std::string_view rfc3339) {
  return *UtcTime::parse_rfc3339_lenient(rfc3339);
}

// `event` is written as exactly `text`, and `text` reads back as `event`.
template <EventCodec C>
void expect_golden(const typename C::Event& event, std::string_view text) {
  EXPECT_EQ(C::write(event), text);
  auto read = C::read(text);
  ASSERT_TRUE(read) << read.error().message() << "\n  in " << text;
  EXPECT_TRUE(*read == event) << text;
}

// `text` reads, and is written back as `canonical`.
template <EventCodec C>
void expect_rewritten(std::string_view text, std::string_view canonical) {
  auto read = C::read(text);
  ASSERT_TRUE(read) << read.error().message() << "\n  in " << text;
  EXPECT_EQ(C::write(*read), canonical) << text;
}

}  // namespace pelr::domain::testing
