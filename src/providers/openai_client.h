#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "providers/http_config.h"
#include "providers/model_client.h"
#include "providers/stream_item.h"

namespace pelr::providers {

// The OpenAI-compatible chat-completions API, for the providers "openai" and
// "fireworks" (`name`): POST {base}/chat/completions with "authorization:
// Bearer {key}". Its HTTP and stream errors read "openai: ..." for both
// providers; a refused resource names the client. Immutable; see ModelClient.
class OpenAiClient final : public ModelClient {
 public:
  OpenAiClient(std::string_view name, std::string api_key, std::string model, std::string base_url,
               HttpConfig http, std::uint32_t max_tokens);

  std::string_view name() const override { return name_; }
  Result<StopReason> stream(ModelRequest request, std::span<const OfferedTool> tools,
                            const EventSink& on_event) const override;

 private:
  std::string name_;  // "openai" or "fireworks"
  std::string api_key_;
  std::string model_;
  std::string base_url_;  // no trailing "/"
  HttpConfig http_;
  std::uint32_t max_tokens_;
};

// One chunk of a chat-completions stream: "[DONE]" and non-JSON give
// nothing; an error object gives one error item; else usage, then the first
// choice's text, finish reason and tool-call deltas (never a tool end: calls
// stay open until the body ends).
std::vector<StreamItem> parse_openai_payload(std::string_view payload);

}  // namespace pelr::providers
