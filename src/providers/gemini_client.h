#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "providers/http_config.h"
#include "providers/model_client.h"
#include "providers/stream_item.h"

namespace pelr::providers {

// The Gemini generate-content API: POST
// {base}/models/{model}:streamGenerateContent?alt=sse with "x-goog-api-key".
// Errors read "gemini: ...". Immutable; see ModelClient.
class GeminiClient final : public ModelClient {
 public:
  GeminiClient(std::string api_key, std::string model, std::string base_url, HttpConfig http,
               std::uint32_t max_tokens);

  std::string_view name() const override { return "gemini"; }
  Result<StopReason> stream(ModelRequest request, std::span<const OfferedTool> tools,
                            const EventSink& on_event) const override;

 private:
  std::string api_key_;
  std::string model_;
  std::string base_url_;  // no trailing "/"
  HttpConfig http_;
  std::uint32_t max_tokens_;
};

// One payload of the Gemini stream: an error object gives one error item;
// else the first candidate's finish reason, all its text parts as one text,
// then each function call as a whole tool call (start, arguments, end) with
// the id "gemini-{name}-{part position}" and its thought signature as
// provider fields; then usage.
std::vector<StreamItem> parse_gemini_payload(std::string_view payload);

}  // namespace pelr::providers
