#pragma once

// Shared helpers of the decision tests.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/uuid.h"
#include "domain/aggregate.h"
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

// One row of a decision table: the events already in the stream, the command,
// and either the events it yields or the message it is refused with.
template <class A, class Command>
struct DecisionCase {
  using Event = typename A::Codec::Event;

  std::string name;
  std::vector<Event> history;
  Command command;
  std::vector<Event> events;  // when accepted
  std::string refusal;        // when refused
};

// Folds each row's history into a state, decides the row's command with
// `decide(state, command)` and checks the outcome.
template <Aggregate A, class Command, class Decide>
void expect_decisions(const std::vector<DecisionCase<A, Command>>& cases, Decide decide) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decided = decide(fold<A>(c.history), c.command);
    EXPECT_EQ(refusal_of(decided), c.refusal);
    if (decided) {
      EXPECT_EQ(*decided, c.events);
    }
  }
}

}  // namespace pelr::domain::testing
