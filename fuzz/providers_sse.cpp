// Feeds arbitrary reply bodies, cut into arbitrary chunks, through the stream
// driver with each provider's payload parser. Model output and the bytes on
// the wire are outside input: whatever arrives, the driver must end in a stop
// reason or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "providers/anthropic_client.h"
#include "providers/gemini_client.h"
#include "providers/openai_client.h"
#include "providers/sse_stream.h"

namespace {

void drive(pelr::providers::PayloadParser parser, std::string_view body, std::size_t step) {
  pelr::providers::EventSink sink = [](const pelr::providers::StreamEvent&) -> pelr::Result<void> {
    return {};
  };
  pelr::providers::SseStream stream(std::move(parser), sink, "fuzz",
                                    pelr::providers::ReplyBounds{}.max_bytes);
  for (std::size_t at = 0; at < body.size(); at += step) {
    if (!stream.feed(body.substr(at, step))) return;
  }
  (void)stream.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the provider, the second the chunk size, so splits
  // inside lines and inside multi-byte characters are reached.
  std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::size_t step = static_cast<std::size_t>(data[1] % 64) + 1;
  switch (data[0] % 3) {
    case 0:
      drive(pelr::providers::parse_anthropic_payload, body, step);
      break;
    case 1:
      drive(pelr::providers::parse_openai_payload, body, step);
      break;
    default:
      drive(pelr::providers::parse_gemini_payload, body, step);
      break;
  }
  return 0;
}
