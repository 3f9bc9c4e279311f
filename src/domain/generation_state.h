#pragma once

// `GenerationState` of a table cell or a draft section, in this order, written
// as "pending", "generating", "done" and "error". It follows from the events:
// pending with no event, generating after a started event, done after an
// extracted, drafted or text-edited event, error after a failed event.

#include <cstdint>

#include "base/json/enum.h"

namespace pelr::domain {

enum class GenerationState : std::uint8_t { kPending, kGenerating, kDone, kError };

}  // namespace pelr::domain

template <>
struct pelr::json::Codec<pelr::domain::GenerationState> {
  static const Enum<pelr::domain::GenerationState>& shape();
};
