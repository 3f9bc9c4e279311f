/*
 * Sorts a provider's finish text into one of three stop reasons by exact comparison; unknown or
 * empty text counts as a normal end.
 */
#include "providers/stream_event.h"

namespace pelr::providers {

StopReason map_finish_reason(std::string_view finish) {
  if (finish == "max_tokens" || finish == "length" || finish == "MAX_TOKENS") {
    return StopReason::kOutputLimit;
  }
  if (finish == "refusal" || finish == "content_filter" || finish == "SAFETY" ||
      finish == "PROHIBITED_CONTENT" || finish == "BLOCKLIST" || finish == "IMAGE_SAFETY") {
    return StopReason::kRefused;
  }
  return StopReason::kCompleted;
}

}  // namespace pelr::providers
