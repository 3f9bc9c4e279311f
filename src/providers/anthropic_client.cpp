/*
 * Sends a model request to the Anthropic Messages API and maps the event stream to
 * provider-neutral items. stream checks the media and the base URL before building the request,
 * then gives run_model_call the parser to use on payloads. The parser keeps nothing between
 * payloads, so tool items carry the block index that joins a call's start, argument fragments and
 * end.
 */
#include "providers/anthropic_client.h"

#include "base/json/reader.h"
#include "providers/model_call.h"
#include "providers/provider_client.h"
#include "providers/request_bodies.h"
#include "providers/tool_error.h"

namespace pelr::providers {
namespace {

// Cache creation is counted as cache write. Input tokens are kept as reported, without adding the
// cached ones, which the API counts separately.
Usage usage_of(const json::Value& usage) {
  Usage counts;
  counts.input_tokens = usage_counter(usage.get("input_tokens"));
  counts.output_tokens = usage_counter(usage.get("output_tokens"));
  counts.cache_read_tokens = usage_counter(usage.get("cache_read_input_tokens"));
  counts.cache_write_tokens = usage_counter(usage.get("cache_creation_input_tokens"));
  return counts;
}

// Gives the content block's index, or nothing when it is absent or not an unsigned integer;
// callers then emit no tool item, since it could not be tied to a call.
std::optional<std::uint32_t> index_of(const json::Value& payload) {
  auto index = payload.get("index").as_u64();
  if (!index) return std::nullopt;
  return static_cast<std::uint32_t>(*index);
}

}  // namespace

AnthropicClient::AnthropicClient(std::string api_key, std::string model, std::string base_url,
                                 HttpConfig http, std::uint32_t max_tokens, bool prompt_cache)
    : api_key_(std::move(api_key)),
      model_(std::move(model)),
      base_url_(std::move(base_url)),
      http_(std::move(http)),
      max_tokens_(max_tokens),
      prompt_cache_(prompt_cache) {}

Result<StopReason> AnthropicClient::stream(ModelRequest request, std::span<const OfferedTool> tools,
                                           const EventSink& on_event) const {
  // Content the provider cannot take is refused here, before a request is built, with the reason
  // prefixed by the provider's name.
  if (auto refusal = check_resource_media(request.messages, anthropic_accepts_media)) {
    return fail(tool_error(ToolError::kUnsupportedContent, "anthropic: " + *refusal));
  }
  if (auto checked = check_base_url("anthropic", base_url_); !checked) return fail(checked.error());
  auto http_request = json_post(base_url_ + "/messages",
                                {{"x-api-key", api_key_}, {"anthropic-version", "2023-06-01"}},
                                anthropic_body(request, tools, model_, max_tokens_, prompt_cache_));
  return run_model_call(http_, http_request, "anthropic", parse_anthropic_payload, on_event);
}

// One payload gives zero or more items. Text that is not JSON, an event without a string type, and
// a type not handled below, such as "ping", give an empty list and not an error.
std::vector<StreamItem> parse_anthropic_payload(std::string_view payload) {
  auto parsed = json::parse(payload);
  if (!parsed) return {};
  const json::Value& event = *parsed;
  const std::string* type = event.get("type").as_string();
  if (type == nullptr) return {};
  std::vector<StreamItem> items;
  if (*type == "message_start") {
    const json::Value& usage = event.get("message").get("usage");
    if (!usage.is_null()) items.push_back(usage_of(usage));
  } else if (*type == "content_block_start") {
    const json::Value& block = event.get("content_block");
    const std::string* kind = block.get("type").as_string();
    const std::string* id = block.get("id").as_string();
    const std::string* name = block.get("name").as_string();
    auto index = index_of(event);
    // Text blocks open with this event too and are passed over, since their text arrives in
    // deltas. A tool start needs its index, id and name together.
    if (index && kind && *kind == "tool_use" && id && name) {
      items.push_back(ToolStartItem{*id, *name, std::nullopt, *index});
    }
  } else if (*type == "content_block_delta") {
    const json::Value& delta = event.get("delta");
    const std::string* kind = delta.get("type").as_string();
    if (kind && *kind == "text_delta") {
      const std::string* text = delta.get("text").as_string();
      if (text && !text->empty()) items.push_back(TextItem{*text});
    } else if (kind && *kind == "input_json_delta") {
      const std::string* fragment = delta.get("partial_json").as_string();
      auto index = index_of(event);
      // A fragment is a piece of JSON text and is passed on unparsed, because it need not be valid
      // alone: {"city": may come first and "Oslo"} after it.
      if (index && fragment) items.push_back(ToolArgsItem{*index, *fragment});
    }
  } else if (*type == "content_block_stop") {
    // The stop event does not say what kind of block ended, so a text block's end gives a
    // ToolEndItem as well, with an index no ToolStartItem had.
    if (auto index = index_of(event)) items.push_back(ToolEndItem{*index});
  } else if (*type == "message_delta") {
    // When one event carries both, the stop reason goes out before the usage: a stop_reason of
    // "end_turn" with a usage object gives two items in that order.
    if (const std::string* reason = event.get("delta").get("stop_reason").as_string()) {
      items.push_back(map_finish_reason(*reason));
    }
    const json::Value& usage = event.get("usage");
    if (!usage.is_null()) items.push_back(usage_of(usage));
  } else if (*type == "error") {
    const std::string* message = event.get("error").get("message").as_string();
    // An error reported inside the stream becomes an item like the others; without a message it
    // reads "anthropic: stream error".
    items.push_back(ErrorItem{"anthropic: " + (message ? *message : std::string("stream error"))});
  }
  return items;
}

}  // namespace pelr::providers
