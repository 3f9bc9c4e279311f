#pragma once

// The provider-neutral request of one model call. It names no model, token
// cap or system field: those belong to the client, and the system prompt
// travels as messages whose role is system.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/value.h"
#include "providers/content.h"
#include "providers/tool_call_content.h"

namespace pelr::providers {

enum class MessageRole { kUser, kAssistant, kSystem };

// A call of an offered tool that the model made in an earlier turn (also what
// a tool-call stream event carries). `provider_fields`, an object when
// present, holds what the provider wants back with the call (Gemini's
// thought signature).
struct ToolCall {
  std::string id;
  std::string name;
  json::Value input;
  std::optional<json::Value> provider_fields;
};

// The outcome of a tool call, sent back in a later turn. `extra` travels with
// the result and is sent to no provider.
struct ToolResult {
  std::string id;  // the id of the call answered
  std::vector<ToolCallContent> content;
  std::optional<json::Value> extra;
};

using MessagePart = std::variant<ContentBlock, ToolCall, ToolResult>;

struct Message {
  MessageRole role;
  std::vector<MessagePart> parts;
};

// A part holding `text` alone, with no annotations or metadata.
inline MessagePart text_part(std::string text) {
  return ContentBlock(TextContent{std::move(text), std::nullopt, std::nullopt});
}

// A message of `role` whose one part is text_part(`text`): the single text
// message that every job sends for its instructions or its question.
inline Message text_message(MessageRole role, std::string text) {
  return Message{role, {text_part(std::move(text))}};
}

struct ModelRequest {
  // Names the job of the call ("model-routing", "ocr-" + a document id, ...);
  // never sent to a provider.
  std::string tag;
  std::vector<Message> messages;
};

}  // namespace pelr::providers
