/*
 * Builds the JSON body of a streaming Messages API request. System messages are gathered into a
 * top-level list of their own, while the others keep their order in `messages`, their content
 * written as plain text or as an array of blocks. The system and tools keys are appended only when
 * there is something to put in them.
 */
#include "providers/body_parts.h"
#include "providers/request_bodies.h"

namespace pelr::providers {
namespace {

json::Value base64_source(std::string_view media_type, std::string_view data) {
  return json::Object{{"type", "base64"}, {"media_type", media_type}, {"data", data}};
}

// Tries the part kinds in turn, and the order matters: the std::get of ContentBlock holds only
// once tool calls and tool results are ruled out. An empty return means the part has no block
// form, and the caller leaves it out.
std::optional<json::Value> block_of(const MessagePart& part) {
  if (const auto* text = text_of_part(part)) {
    return json::Object{{"type", "text"}, {"text", text->text}};
  }
  if (const auto* call = std::get_if<ToolCall>(&part)) {
    return json::Object{
        {"type", "tool_use"}, {"id", call->id}, {"name", call->name}, {"input", call->input}};
  }
  if (const auto* result = std::get_if<ToolResult>(&part)) {
    json::Array items;
    for (const ToolCallContent& item : result->content) {
      items.push_back(json::Object{{"type", "text"}, {"text", tool_call_content_text(item)}});
    }
    return json::Object{
        {"type", "tool_result"}, {"tool_use_id", result->id}, {"content", std::move(items)}};
  }
  const auto& block = std::get<ContentBlock>(part);
  if (const auto* image = std::get_if<ImageContent>(&block)) {
    return json::Object{{"type", "image"},
                        {"source", base64_source(image->mime_type, image->data)}};
  }
  if (const auto* blob = typed_blob_part(part)) {
    // The media type's prefix picks the block type: "image/png" is sent as an image,
    // "application/pdf" as a document.
    std::string_view kind = blob->mime_type->starts_with("image/") ? "image" : "document";
    return json::Object{{"type", kind}, {"source", base64_source(*blob->mime_type, blob->blob)}};
  }
  return std::nullopt;  // audio, links and text resources are not sent
}

// A message made only of text is sent as one string; a single part of another kind turns the whole
// content into blocks. Skipped parts can make the array shorter than the part list.
json::Value anthropic_content(const Message& message) {
  if (all_text_parts(message)) return message_text(message);
  json::Array blocks;
  for (const MessagePart& part : message.parts) {
    if (auto block = block_of(part)) blocks.push_back(std::move(*block));
  }
  return blocks;
}

}  // namespace

json::Value anthropic_body(const ModelRequest& request, std::span<const OfferedTool> tools,
                           std::string_view model, std::uint32_t max_tokens, bool prompt_cache) {
  json::Array messages;
  json::Array system;
  for (const Message& message : request.messages) {
    if (message.role == MessageRole::kSystem) {
      system.push_back(json::Object{{"type", "text"}, {"text", message_text(message)}});
      continue;
    }
    // Any role left here other than the assistant's becomes "user", the role under which the API
    // takes tool_result blocks.
    std::string_view role = message.role == MessageRole::kAssistant ? "assistant" : "user";
    messages.push_back(json::Object{{"role", role}, {"content", anthropic_content(message)}});
  }
  json::Object body{{"model", model},
                    {"max_tokens", max_tokens},
                    {"stream", true},
                    {"messages", std::move(messages)}};
  if (!system.empty()) {
    if (prompt_cache) {
      // The mark goes on the last system block because the API caches the prefix up to it: with
      // two system messages, the second is marked and both are covered, along with the tools,
      // which the API places before them. back() relies on the emptiness check above.
      system.back().as_object()->push_back({"cache_control", json::Object{{"type", "ephemeral"}}});
    }
    body.push_back({"system", std::move(system)});
  }
  if (!tools.empty()) {
    json::Array declarations;
    for (const OfferedTool& tool : tools) {
      declarations.push_back(json::Object{{"name", tool.name},
                                          {"description", tool.description},
                                          {"input_schema", tool.parameters}});
    }
    body.push_back({"tools", std::move(declarations)});
  }
  return body;
}

}  // namespace pelr::providers
