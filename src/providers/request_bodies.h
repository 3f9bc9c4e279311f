#pragma once

// The JSON bodies of the three provider APIs, built from one provider-neutral
// request, and the check of the request's resources that comes first. Each
// body's members are written in the order the API documentation shows; an
// empty tool list sends no tools and a request without system messages no
// system member. The request's tag is never part of a body. Pure functions.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "providers/model_request.h"
#include "providers/offered_tool.h"

namespace pelr::providers {

// Which media types of embedded resources a provider accepts (case-sensitive,
// whole-type comparisons: a type with parameters is refused):
//   Anthropic: "image/..." or exactly "application/pdf" or "text/plain";
//   Gemini: "image/..." or exactly "application/pdf";
//   OpenAI-compatible: "image/..." only.
bool anthropic_accepts_media(std::string_view media_type);
bool gemini_accepts_media(std::string_view media_type);
bool openai_accepts_media(std::string_view media_type);

// Visits every embedded resource of every message (tool results excluded) in
// order; the first refused one gives the refusal: "a resource was sent with
// no declared media type, so it cannot be encoded" for text contents or a
// missing media type, else "this provider cannot carry a resource of type
// '{}'". Nothing when every resource can be carried.
std::optional<std::string> check_resource_media(std::span<const Message> messages,
                                                bool (*accepts)(std::string_view));

// The texts of a message's TextContent parts joined with "\n".
std::string message_text(const Message& message);

// POST {base}/messages. `prompt_cache` marks the last system block for the
// provider's prompt cache.
json::Value anthropic_body(const ModelRequest& request, std::span<const OfferedTool> tools,
                           std::string_view model, std::uint32_t max_tokens, bool prompt_cache);

// POST {base}/models/{model}:streamGenerateContent?alt=sse; the model is in
// the address (see gemini_stream_url), not in the body.
json::Value gemini_body(const ModelRequest& request, std::span<const OfferedTool> tools,
                        std::uint32_t max_tokens);

// The Gemini streaming address, the model id percent-encoded as one path
// segment so no id can change the path the key is sent to.
std::string gemini_stream_url(std::string_view base_url, std::string_view model);

// POST {base}/chat/completions. System messages go first; the token cap is
// "max_completion_tokens" for the client named "openai", else "max_tokens".
json::Value openai_body(const ModelRequest& request, std::span<const OfferedTool> tools,
                        std::string_view model, std::string_view name, std::uint32_t max_tokens);

}  // namespace pelr::providers
