/*
 * Turns one provider-neutral request into the JSON body of a streaming chat-completions call.
 * openai_body runs over the messages twice, system ones first, and hands each to append_entries,
 * which may add several entries for one message because calls and tool results have their own
 * entry shapes. openai_content supplies the content of a call or ordinary entry, as a plain string
 * where it can and as an array of elements where images are involved. Blobs become image elements
 * whatever their media type says, so check_resource_media must have passed the messages first, as
 * OpenAiClient::stream ensures.
 */
#include "base/json/writer.h"
#include "providers/body_parts.h"
#include "providers/request_bodies.h"

namespace pelr::providers {
namespace {

// `data` is inserted as it stands and must already be base64. "image/png" with "AAAA" gives the
// url "data:image/png;base64,AAAA".
json::Value image_element(std::string_view media_type, std::string_view data) {
  std::string url = "data:";
  url.append(media_type).append(";base64,").append(data);
  return json::Object{{"type", "image_url"}, {"image_url", json::Object{{"url", std::move(url)}}}};
}

// Calls and tool results don't count against plain text, since they don't travel in the content. A
// message with no content block gives true, which makes openai_content return an empty string and
// not an empty array.
bool plain_text_only(const Message& message) {
  for (const MessagePart& part : message.parts) {
    if (std::holds_alternative<ContentBlock>(part) && text_of_part(part) == nullptr) return false;
  }
  return true;
}

json::Value openai_content(const Message& message) {
  if (plain_text_only(message)) return message_text(message);
  json::Array elements;
  for (const MessagePart& part : message.parts) {
    const auto* block = std::get_if<ContentBlock>(&part);
    if (block == nullptr) continue;
    if (const auto* text = std::get_if<TextContent>(block)) {
      elements.push_back(json::Object{{"type", "text"}, {"text", text->text}});
    } else if (const auto* image = std::get_if<ImageContent>(block)) {
      elements.push_back(image_element(image->mime_type, image->data));
    } else if (const auto* blob = typed_blob_part(part)) {
      elements.push_back(image_element(*blob->mime_type, blob->blob));
    }
  }
  return elements;
}

std::string_view role_text(MessageRole role) {
  switch (role) {
    case MessageRole::kUser:
      return "user";
    case MessageRole::kAssistant:
      return "assistant";
    // Leaving the switch lets the final return serve kSystem and give the function a value on
    // every path.
    case MessageRole::kSystem:
      break;
  }
  return "system";
}

// Adds the entries of one message in the order the API needs: the assistant's calls, then tool
// results, then other content. A message holding a tool result and a text gives a "tool" entry
// followed by one under its own role.
void append_entries(const Message& message, json::Array& entries) {
  bool has_content = false;
  json::Array calls;
  for (const MessagePart& part : message.parts) {
    if (std::holds_alternative<ContentBlock>(part)) has_content = true;
    if (const auto* call = std::get_if<ToolCall>(&part)) {
      calls.push_back(json::Object{
          {"id", call->id},
          {"type", "function"},
          {"function",
           json::Object{{"name", call->name}, {"arguments", json::write(call->input)}}}});
    }
  }
  std::size_t before = entries.size();
  bool has_calls = !calls.empty();
  if (has_calls) {
    // Content and calls of one message share this entry, and the role is "assistant" whatever the
    // message's role, because only that role may carry tool_calls. Without content blocks the
    // content is null.
    entries.push_back(
        json::Object{{"role", "assistant"},
                     {"content", has_content ? openai_content(message) : json::Value()},
                     {"tool_calls", std::move(calls)}});
  }
  for (const MessagePart& part : message.parts) {
    if (const auto* result = std::get_if<ToolResult>(&part)) {
      entries.push_back(json::Object{{"role", "tool"},
                                     {"tool_call_id", result->id},
                                     {"content", tool_result_text(*result, "\n")}});
    }
  }
  // Content already sent with the calls must not be repeated, hence the !has_calls test. The size
  // test catches a message that has added nothing so far: one with no parts still gives an entry,
  // with empty content.
  if ((!has_calls && has_content) || entries.size() == before) {
    entries.push_back(
        json::Object{{"role", role_text(message.role)}, {"content", openai_content(message)}});
  }
}

}  // namespace

json::Value openai_body(const ModelRequest& request, std::span<const OfferedTool> tools,
                        std::string_view model, std::string_view name, std::uint32_t max_tokens) {
  // Two passes keep the relative order inside each group: user, system, assistant becomes system,
  // user, assistant.
  json::Array messages;
  for (const Message& message : request.messages) {
    if (message.role == MessageRole::kSystem) append_entries(message, messages);
  }
  for (const Message& message : request.messages) {
    if (message.role != MessageRole::kSystem) append_entries(message, messages);
  }
  // include_usage asks for the token counts in the stream, which parse_openai_payload reads;
  // without it a streamed reply need not report them.
  json::Object body{{"model", model},
                    {"stream", true},
                    {"stream_options", json::Object{{"include_usage", true}}},
                    {"messages", std::move(messages)}};
  if (!tools.empty()) {
    json::Array declarations;
    for (const OfferedTool& tool : tools) {
      declarations.push_back(
          json::Object{{"type", "function"},
                       {"function", json::Object{{"name", tool.name},
                                                 {"description", tool.description},
                                                 {"parameters", tool.parameters}}}});
    }
    body.push_back({"tools", std::move(declarations)});
  }
  body.push_back({name == "openai" ? "max_completion_tokens" : "max_tokens", max_tokens});
  return body;
}

}  // namespace pelr::providers
