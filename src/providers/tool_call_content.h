#pragma once

// One item of a tool result: a content block, a change to a file, or a
// reference to a terminal. No provider API carries these as they are, so
// every request body sends each item as one text (`tool_call_content_text`).

#include <optional>
#include <string>
#include <variant>

#include "base/json/value.h"
#include "providers/content.h"

namespace pelr::providers {

struct ContentItem {
  ContentBlock content;
  std::optional<json::Value> meta;  // an object when present
};

struct Diff {
  std::string path;  // a file-system path: bytes, not necessarily UTF-8
  std::optional<std::string> old_text;
  std::string new_text;
  std::optional<json::Value> meta;
};

struct Terminal {
  std::string terminal_id;
  std::optional<json::Value> meta;
};

using ToolCallContent = std::variant<ContentItem, Diff, Terminal>;

// The item's JSON form, "type" first ("content", "diff", "terminal"), absent
// optional members left out. Nothing for a Diff whose path is not UTF-8: such
// a path cannot be written as JSON.
std::optional<json::Value> tool_call_content_json(const ToolCallContent& item);

// The text that stands for the item in a request: a text block's own text; the
// compact JSON of any other block alone (without the item's wrapper); the
// compact JSON of a whole Diff or Terminal; the empty text when that JSON
// cannot be written.
std::string tool_call_content_text(const ToolCallContent& item);

}  // namespace pelr::providers
