#pragma once

// The state of an aggregate folded from its own events. Five aggregates have
// one: matters::MatterAggregate, documents::DocumentAggregate,
// tabular::TableAggregate, drafting::DraftAggregate and
// workflows::WorkflowAggregate.
//
// A default-constructed state is the state of an empty stream; `apply` folds
// one event into it. `apply` never fails and holds for any order of events:
// streams that the decisions wrote keep a natural order, but a fold never
// relies on it. States are rebuilt for every decision and never stored.
//
// Values; a state belongs to the thread that folds it.

#include <concepts>
#include <ranges>

#include "base/aggregate.h"
#include "domain/event_codec.h"

namespace pelr::domain {

using base::Aggregate;

// The state after every event of `events`, in order, from the empty state.
template <Aggregate A, std::ranges::input_range Events>
A fold(const Events& events) {
  A state;
  for (const auto& event : events) state.apply(event);
  return state;
}

}  // namespace pelr::domain
