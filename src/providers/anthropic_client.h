#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "providers/http_config.h"
#include "providers/model_client.h"
#include "providers/stream_item.h"

namespace pelr::providers {

// The Anthropic Messages API: POST {base}/messages with "x-api-key" and
// "anthropic-version: 2023-06-01". Errors read "anthropic: ...". Immutable;
// see ModelClient for the call contract.
class AnthropicClient final : public ModelClient {
 public:
  AnthropicClient(std::string api_key, std::string model, std::string base_url, HttpConfig http,
                  std::uint32_t max_tokens, bool prompt_cache);

  std::string_view name() const override { return "anthropic"; }
  Result<StopReason> stream(ModelRequest request, std::span<const OfferedTool> tools,
                            const EventSink& on_event) const override;

 private:
  std::string api_key_;
  std::string model_;
  std::string base_url_;  // no trailing "/"
  HttpConfig http_;
  std::uint32_t max_tokens_;
  bool prompt_cache_;
};

// One payload of the Messages stream, read by its own "type": text and
// input-JSON deltas, tool-use block starts and stops, usage (message_start,
// message_delta), the stop reason (message_delta) and "error" events.
std::vector<StreamItem> parse_anthropic_payload(std::string_view payload);

}  // namespace pelr::providers
