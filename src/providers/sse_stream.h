#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/result.h"
#include "providers/http/http_client.h"
#include "providers/http_config.h"
#include "providers/stream_event.h"
#include "providers/stream_item.h"

namespace pelr::providers {

// The longest line of a reply stream accepted (without its line feed).
inline constexpr std::size_t kMaxStreamLine = 1024 * 1024;

// The shared driver of every provider's reply stream. Cuts the body's bytes
// into lines at each line feed (so a line or a multi-byte character split
// across chunks is joined), decodes each line as UTF-8 with U+FFFD for bad
// bytes, trims White_Space, and hands the rest of each "data:" line, trimmed,
// to the provider's parser. After each chunk's lines it routes the items in
// order: text and usage become events; tool items are assembled into
// ToolCall events; an error item fails the stream; a stop item becomes the
// pending stop reason (the last wins). The sink is called for each event and
// awaited before anything else happens.
//
// Bounds: the text and tool-argument bytes of one reply may not pass
// `max_bytes`; the delta that would pass it is not delivered and the stream
// fails, so what the caller already holds stays at most that much. A stream
// in which no event could be read (none gave the parser anything) ends in a
// failure, never in an empty answer.
//
// Used by one thread; one instance per reply.
class SseStream {
 public:
  // `label` heads the stream's own failure texts ("anthropic", ...).
  SseStream(PayloadParser parse_payload, const EventSink& on_event, std::string label,
            std::size_t max_bytes);

  // Takes one chunk of the body. Fails with the sink's error, a ToolError
  // kOther for an error item, or kOther when a line passes kMaxStreamLine or
  // the reply passes max_bytes.
  Result<void> feed(std::string_view chunk);

  // At the end of the body: drops an unfinished last line, delivers the tool
  // calls still open (in index order), then Stop; returns the stop reason.
  // Fails with kOther when no event of the stream could be read.
  Result<StopReason> finish();

 private:
  struct OpenCall {
    std::string id;
    std::string name;
    std::string arguments;
    std::optional<json::Value> provider_fields;
  };

  Result<void> route(StreamItem item);
  Result<void> deliver_call(OpenCall call);
  // Counts `size` more bytes of the reply; fails once they pass max_bytes_.
  Result<void> keep(std::size_t size);

  PayloadParser parse_payload_;
  const EventSink& on_event_;
  std::string label_;
  std::size_t max_bytes_;
  std::size_t kept_bytes_ = 0;
  bool read_any_ = false;  // some payload gave the parser an item
  std::string line_buffer_;
  std::map<std::uint32_t, OpenCall> open_calls_;
  StopReason pending_stop_ = StopReason::kCompleted;
};

// Reads `response`'s body through an SseStream bounded by `bounds.max_bytes`:
// the reply's stop reason, or the first failure. A transport failure of the
// body is a ToolError: kTimeout when the body fell silent for the client's
// limit or was still arriving at `end`, kOther otherwise.
Result<StopReason> stream_sse(http::HttpResponse& response, PayloadParser parse_payload,
                              const EventSink& on_event, std::string label,
                              const ReplyBounds& bounds, const http::EndTime& end);

}  // namespace pelr::providers
