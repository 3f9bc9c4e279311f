/*
 * Sends a request to Gemini and reads the replies. GeminiClient::stream refuses bad input first,
 * then builds the request and passes parse_gemini_payload to run_model_call as the reader of
 * payloads. The parser holds no state between payloads: each one is turned into a list of stream
 * items by itself.
 */
#include "providers/gemini_client.h"

#include <fmt/format.h>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "providers/model_call.h"
#include "providers/provider_client.h"
#include "providers/request_bodies.h"
#include "providers/tool_error.h"

namespace pelr::providers {
namespace {

// Each call arrives whole, so its start, arguments and end are emitted together, tied by the
// part's position as index. With a text part first and a call to "read" second, the id is
// "gemini-read-1" and the index 1. Text parts count towards the position although they are skipped
// here.
void append_function_calls(const json::Array& parts, std::vector<StreamItem>& items) {
  for (std::size_t position = 0; position < parts.size(); ++position) {
    const json::Value& part = parts[position];
    const json::Value* call = part.find("functionCall");
    if (call == nullptr) continue;
    auto index = static_cast<std::uint32_t>(position);
    // A call without a name is still reported, with an empty name.
    const std::string* name_text = call->get("name").as_string();
    std::string name = name_text ? *name_text : std::string();
    std::optional<json::Value> provider_fields;
    // The signature is kept with the call because element_of in gemini_body.cpp writes
    // provider_fields back into the part when the call is sent again.
    if (const json::Value* signature = part.find("thoughtSignature")) {
      provider_fields = json::Object{{"thoughtSignature", *signature}};
    }
    const json::Value* args = call->find("args");
    items.emplace_back(std::in_place_type<ToolStartItem>,
                       fmt::format("gemini-{}-{}", name, position), name,
                       std::move(provider_fields), index);
    // Missing arguments become an empty object, so the argument text is valid JSON in either case.
    items.push_back(ToolArgsItem{index, args ? json::write(*args) : std::string("{}")});
    items.push_back(ToolEndItem{index});
  }
}

}  // namespace

GeminiClient::GeminiClient(std::string api_key, std::string model, std::string base_url,
                           HttpConfig http, std::uint32_t max_tokens)
    : api_key_(std::move(api_key)),
      model_(std::move(model)),
      base_url_(std::move(base_url)),
      http_(std::move(http)),
      max_tokens_(max_tokens) {}

// Both checks come before the body is built, so a refused request never reaches run_model_call.
// The media check comes first and decides the error when both would fail.
Result<StopReason> GeminiClient::stream(ModelRequest request, std::span<const OfferedTool> tools,
                                        const EventSink& on_event) const {
  if (auto refusal = check_resource_media(request.messages, gemini_accepts_media)) {
    return fail(tool_error(ToolError::kUnsupportedContent, "gemini: " + *refusal));
  }
  if (auto checked = check_base_url("gemini", base_url_); !checked) return fail(checked.error());
  auto http_request =
      json_post(gemini_stream_url(base_url_, model_), {{"x-goog-api-key", api_key_}},
                gemini_body(request, tools, max_tokens_));
  return run_model_call(http_, http_request, "gemini", parse_gemini_payload, on_event);
}

std::vector<StreamItem> parse_gemini_payload(std::string_view payload) {
  auto parsed = json::parse(payload);
  // A payload that is not JSON gives no items instead of an error.
  if (!parsed) return {};
  const json::Value& chunk = *parsed;
  if (const std::string* message = chunk.get("error").get("message").as_string()) {
    return {ErrorItem{"gemini: " + *message}};
  }
  std::vector<StreamItem> items;
  const json::Array* candidates = chunk.get("candidates").as_array();
  if (candidates != nullptr && !candidates->empty()) {
    const json::Value& candidate = candidates->front();
    // The finish reason is put ahead of the text and calls of the same payload, so a reader of the
    // list must go on past it to get them all.
    if (const std::string* finish = candidate.get("finishReason").as_string()) {
      items.push_back(map_finish_reason(*finish));
    }
    if (const json::Array* parts = candidate.get("content").get("parts").as_array()) {
      std::string text;
      for (const json::Value& part : *parts) {
        if (const std::string* piece = part.get("text").as_string()) text += *piece;
      }
      // No text item is made when the parts hold no text, as in a payload with function calls
      // alone.
      if (!text.empty()) items.push_back(TextItem{std::move(text)});
      append_function_calls(*parts, items);
    }
  }
  // Usage is read outside the candidate branch, so a payload with counts but no candidates still
  // reports them.
  if (const json::Value* usage = chunk.find("usageMetadata")) {
    Usage counts;
    counts.input_tokens = usage_counter(usage->get("promptTokenCount"));
    counts.output_tokens = usage_counter(usage->get("candidatesTokenCount"));
    counts.total_tokens = usage_counter(usage->get("totalTokenCount"));
    counts.reasoning_tokens = usage_counter(usage->get("thoughtsTokenCount"));
    counts.cache_read_tokens = usage_counter(usage->get("cachedContentTokenCount"));
    items.push_back(counts);
  }
  return items;
}

}  // namespace pelr::providers
