#pragma once

// What a reply stream hands to its caller, one event at a time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "providers/content.h"
#include "providers/model_request.h"

namespace pelr::providers {

// Token counts reported by a provider; a counter is absent when the provider
// did not send it as a non-negative integer.
struct Usage {
  std::optional<std::uint64_t> input_tokens;
  std::optional<std::uint64_t> output_tokens;
  std::optional<std::uint64_t> total_tokens;
  std::optional<std::uint64_t> reasoning_tokens;
  std::optional<std::uint64_t> cache_read_tokens;
  std::optional<std::uint64_t> cache_write_tokens;

  friend bool operator==(const Usage&, const Usage&) = default;
};

// Why a reply ended.
enum class StopReason { kCompleted, kOutputLimit, kRefused };

// A provider's finish text, compared whole and with case: "max_tokens",
// "length", "MAX_TOKENS" give kOutputLimit; "refusal", "content_filter",
// "SAFETY", "PROHIBITED_CONTENT", "BLOCKLIST", "IMAGE_SAFETY" give kRefused;
// every other text gives kCompleted.
StopReason map_finish_reason(std::string_view finish);

// A non-empty fragment of the reply's text: always a TextContent block
// without annotations or metadata.
struct MessageChunk {
  ContentBlock content;
};

// Once, as the last event of a stream that succeeds.
struct Stop {
  StopReason reason;
};

// A complete tool call is a ToolCall, the same record as the message part.
using StreamEvent = std::variant<MessageChunk, ToolCall, Usage, Stop>;

// The caller's sink. A stream calls it on the stream's own thread, one event
// after the other, and reads nothing more until it returns; an error ends the
// stream at once with that error.
using EventSink = std::function<Result<void>(const StreamEvent& event)>;

}  // namespace pelr::providers
