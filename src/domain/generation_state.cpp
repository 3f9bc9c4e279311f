/*
 * Pairs each generation state with its written word in one table, built on the first call and
 * shared by later ones.
 */
#include "domain/generation_state.h"

namespace pelr::json {

using pelr::domain::GenerationState;

const Enum<GenerationState>& Codec<GenerationState>::shape() {
  static const Enum<GenerationState> e{{"pending", GenerationState::kPending},
                                       {"generating", GenerationState::kGenerating},
                                       {"done", GenerationState::kDone},
                                       {"error", GenerationState::kError}};
  return e;
}

}  // namespace pelr::json
