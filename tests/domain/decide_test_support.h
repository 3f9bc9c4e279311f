#pragma once

// Shared helpers of the decision tests.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/uuid.h"
#include "domain/event_test_support.h"
#include "domain/id_source.h"

namespace pelr::domain::testing {

// The refusal's message, or "" when the command was accepted.
template <class T>
std::string refusal_of(const Result<T>& r) {
  return r ? std::string() : r.error().message();
}

// `unit` written `n` times: texts at and past a limit, in characters of one to
// four bytes.
inline std::string repeat(std::string_view unit, std::size_t n) {
  std::string text;
  text.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) text += unit;
  return text;
}

// An id source for decisions that hands out id(first), id(first + 1), ...
// and counts what it handed out.
struct CountingIds {
  int next = 90;
  int drawn = 0;
  // The source to hand to a decision; it draws from this counter.
  IdSource source() {
    return [this] {
      ++drawn;
      return id(next++);
    };
  }
};

}  // namespace pelr::domain::testing
