#pragma once

// `Aggregate`: the state of one object folded from its own events, as the
// decisions of the domain work on it and the store rehydrates it. An aggregate
// type A names its codec (`A::Codec`, an EventCodec) and a fold step: a
// default-constructed A is the state of an empty stream, and
// `state.apply(event)` folds one event into it, never failing and reading
// nothing but the event's payload.

#include <concepts>

#include "base/event_codec.h"

namespace pelr::base {

template <class A>
concept Aggregate = std::default_initializable<A> && EventCodec<typename A::Codec> &&
    requires(A& state, const typename A::Codec::Event& event) {
  state.apply(event);
};

}  // namespace pelr::base
