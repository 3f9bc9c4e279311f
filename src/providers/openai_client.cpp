/*
 * Sends a request to a chat-completions endpoint and translates the streamed reply into
 * provider-neutral items. stream refuses unsuitable resources and addresses first, then builds the
 * POST and passes it to run_model_call together with parse_openai_payload as the payload reader.
 * That reader keeps no state between payloads: pieces of one tool call are tied together only by
 * the position each item carries.
 */
#include "providers/openai_client.h"

#include "base/json/reader.h"
#include "providers/model_call.h"
#include "providers/provider_client.h"
#include "providers/request_bodies.h"
#include "providers/tool_error.h"

namespace pelr::providers {

OpenAiClient::OpenAiClient(std::string_view name, std::string api_key, std::string model,
                           std::string base_url, HttpConfig http, std::uint32_t max_tokens)
    : name_(name),
      api_key_(std::move(api_key)),
      model_(std::move(model)),
      base_url_(std::move(base_url)),
      http_(std::move(http)),
      max_tokens_(max_tokens) {}

Result<StopReason> OpenAiClient::stream(ModelRequest request, std::span<const OfferedTool> tools,
                                        const EventSink& on_event) const {
  // Must come before openai_body, which would wrap a blob of another type, such as a PDF, as an
  // image.
  if (auto refusal = check_resource_media(request.messages, openai_accepts_media)) {
    return fail(tool_error(ToolError::kUnsupportedContent,
                           name_ + ": " + *refusal +
                               ". Chat Completions carries images only — rasterise the document "
                               "into page images, or use a provider that takes documents."));
  }
  // Runs before the request exists, so neither the key nor the messages go to an address that is
  // refused.
  if (auto checked = check_base_url(name_, base_url_); !checked) return fail(checked.error());
  auto http_request =
      json_post(base_url_ + "/chat/completions", {{"authorization", "Bearer " + api_key_}},
                openai_body(request, tools, model_, name_, max_tokens_));
  return run_model_call(http_, http_request, "openai", parse_openai_payload, on_event);
}

std::vector<StreamItem> parse_openai_payload(std::string_view payload) {
  // The end marker is not JSON. Returning here keeps it apart from the parse below, though both
  // give an empty list.
  if (payload == "[DONE]") return {};
  auto parsed = json::parse(payload);
  if (!parsed) return {};
  const json::Value& chunk = *parsed;
  // An error ends the reading of this chunk: usage or choices beside it are dropped. The lookups
  // are chained without tests, so an absent "error" simply yields no string.
  if (const std::string* message = chunk.get("error").get("message").as_string()) {
    return {ErrorItem{"openai: " + *message}};
  }
  std::vector<StreamItem> items;
  // Usage is read before the choices because the chunk that carries the totals has an empty
  // choices array and would otherwise leave at the early return below. Chunks with null usage add
  // no counts.
  const json::Value& usage = chunk.get("usage");
  if (!usage.is_null()) {
    Usage counts;
    counts.input_tokens = usage_counter(usage.get("prompt_tokens"));
    counts.output_tokens = usage_counter(usage.get("completion_tokens"));
    counts.total_tokens = usage_counter(usage.get("total_tokens"));
    counts.reasoning_tokens =
        usage_counter(usage.get("completion_tokens_details").get("reasoning_tokens"));
    counts.cache_read_tokens =
        usage_counter(usage.get("prompt_tokens_details").get("cached_tokens"));
    items.push_back(counts);
  }
  const json::Array* choices = chunk.get("choices").as_array();
  if (choices == nullptr || choices->empty()) return items;
  // Only the first choice is read; openai_body doesn't ask for more than one.
  const json::Value& choice = choices->front();
  const json::Value& delta = choice.get("delta");
  const std::string* content = delta.get("content").as_string();
  // Opening chunks often carry an empty content string, which would give a text item with nothing
  // in it.
  if (content && !content->empty()) items.push_back(TextItem{*content});
  if (const std::string* finish = choice.get("finish_reason").as_string()) {
    items.push_back(map_finish_reason(*finish));
  }
  if (const json::Array* calls = delta.get("tool_calls").as_array()) {
    for (const json::Value& call : *calls) {
      auto index = call.get("index").as_u64();
      // Without an index a fragment can't be assigned to a call, so it is skipped while its
      // neighbours are still read.
      if (!index) continue;
      auto position = static_cast<std::uint32_t>(*index);
      const std::string* id = call.get("id").as_string();
      const std::string* name = call.get("function").get("name").as_string();
      // A call's first fragment carries id and name; later ones carry just the index and more
      // argument text. Index 0 with id "a", name "f" and empty arguments gives a start item alone,
      // and a following index 0 with "{}" gives an arguments item at position 0. When one fragment
      // has both, the start comes first.
      if (id && name) items.push_back(ToolStartItem{*id, *name, std::nullopt, position});
      const std::string* arguments = call.get("function").get("arguments").as_string();
      if (arguments && !arguments->empty()) items.push_back(ToolArgsItem{position, *arguments});
    }
  }
  return items;
}

}  // namespace pelr::providers
