/*
 * Builds the JSON body and the URL of a Gemini request. gemini_body walks the messages once, sets
 * system texts apart, and turns each other message into a "contents" entry through parts_of, which
 * calls element_of for each part unless the message is plain text. A tool result carries just a
 * call id, so the preceding message is passed down to find the function's name.
 */
#include "providers/body_parts.h"
#include "providers/request_bodies.h"

namespace pelr::providers {
namespace {

// These characters may stand unescaped in a URL by RFC 3986; gemini_stream_url escapes the rest.
bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The name of the call that `result` answers, looked up in the message just
// before the result's message; the call id itself when it is not there.
std::string_view function_name(const ToolResult& result, const Message* previous) {
  if (previous != nullptr) {
    for (const MessagePart& part : previous->parts) {
      const auto* call = std::get_if<ToolCall>(&part);
      if (call != nullptr && call->id == result.id) return call->name;
    }
  }
  return result.id;
}

// The order of the tests matters: calls and results must have returned before the
// std::get<ContentBlock> below, which throws when the part holds another alternative.
std::optional<json::Value> element_of(const MessagePart& part, const Message* previous) {
  if (const auto* text = text_of_part(part)) return json::Object{{"text", text->text}};
  if (const auto* call = std::get_if<ToolCall>(&part)) {
    json::Object element{
        {"functionCall", json::Object{{"name", call->name}, {"args", call->input}}}};
    // The provider's fields go beside "functionCall", not inside it. This puts back the
    // "thoughtSignature" that append_function_calls in gemini_client.cpp took from the same place.
    // Fields that are not a JSON object are ignored.
    if (call->provider_fields) {
      if (const json::Object* fields = call->provider_fields->as_object()) {
        element.insert(element.end(), fields->begin(), fields->end());
      }
    }
    return element;
  }
  if (const auto* result = std::get_if<ToolResult>(&part)) {
    json::Object response{{"result", tool_result_text(*result, "\n")}};
    return json::Object{
        {"functionResponse", json::Object{{"name", function_name(*result, previous)},
                                          {"response", std::move(response)}}}};
  }
  if (const auto* image = std::get_if<ImageContent>(&std::get<ContentBlock>(part))) {
    return json::Object{
        {"inlineData", json::Object{{"mimeType", image->mime_type}, {"data", image->data}}}};
  }
  if (const auto* blob = typed_blob_part(part)) {
    return json::Object{
        {"inlineData", json::Object{{"mimeType", *blob->mime_type}, {"data", blob->blob}}}};
  }
  return std::nullopt;  // audio, links and text resources are not sent
}

// A message of text alone becomes a single text part, and so does one without parts, since
// all_text_parts holds for it. In a mixed message, parts that element_of cannot express are left
// out.
json::Value parts_of(const Message& message, const Message* previous) {
  if (all_text_parts(message)) return json::Array{json::Object{{"text", message_text(message)}}};
  json::Array parts;
  for (const MessagePart& part : message.parts) {
    if (auto element = element_of(part, previous)) parts.push_back(std::move(*element));
  }
  return parts;
}

}  // namespace

json::Value gemini_body(const ModelRequest& request, std::span<const OfferedTool> tools,
                        std::uint32_t max_tokens) {
  json::Array contents;
  json::Array system;
  for (std::size_t i = 0; i < request.messages.size(); ++i) {
    const Message& message = request.messages[i];
    if (message.role == MessageRole::kSystem) {
      system.push_back(json::Object{{"text", message_text(message)}});
      continue;
    }
    // This is the direct neighbour in the list, whatever its role, so a tool result finds its
    // function name only when its message comes right after the one with the call.
    const Message* previous = i > 0 ? &request.messages[i - 1] : nullptr;
    std::string_view role = message.role == MessageRole::kAssistant ? "model" : "user";
    contents.push_back(json::Object{{"role", role}, {"parts", parts_of(message, previous)}});
  }
  json::Object body{{"contents", std::move(contents)},
                    {"generationConfig", json::Object{{"maxOutputTokens", max_tokens}}}};
  // The member is left out when there is no system message; several of them become several parts
  // in their original order.
  if (!system.empty()) body.push_back({"systemInstruction", json::Object{{"parts", system}}});
  if (!tools.empty()) {
    json::Array declarations;
    for (const OfferedTool& tool : tools) {
      declarations.push_back(json::Object{
          {"name", tool.name}, {"description", tool.description}, {"parameters", tool.parameters}});
    }
    // All functions are declared inside one "tools" element, not in one element each.
    body.push_back(
        {"tools", json::Array{json::Object{{"functionDeclarations", std::move(declarations)}}}});
  }
  return body;
}

// The model name is percent-encoded so that it stays one path segment: "a/b" becomes "a%2Fb",
// because "/" is 0x2F and its halves 2 and 15 pick "2" and "F".
std::string gemini_stream_url(std::string_view base_url, std::string_view model) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(base_url);
  url += "/models/";
  for (char c : model) {
    if (is_unreserved(c)) {
      url += c;
    } else {
      // A plain char may be negative from 0x80 up, and the shift would then give a negative index
      // into kHex.
      auto byte = static_cast<unsigned char>(c);
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    }
  }
  url += ":streamGenerateContent?alt=sse";
  return url;
}

}  // namespace pelr::providers
