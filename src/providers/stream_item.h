#pragma once

// What a provider's payload parser makes of one server-sent event: the items
// that the shared stream driver routes to the caller's sink.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.h"
#include "providers/stream_event.h"

namespace pelr::providers {

struct TextItem {
  std::string text;  // never empty
};

// Fails the stream; the message already begins with the provider label.
struct ErrorItem {
  std::string message;
};

struct ToolStartItem {
  std::string id;
  std::string name;
  std::optional<json::Value> provider_fields;
  std::uint32_t index;
};

struct ToolArgsItem {
  std::uint32_t index;
  std::string fragment;
};

struct ToolEndItem {
  std::uint32_t index;
};

using StreamItem =
    std::variant<TextItem, Usage, ErrorItem, ToolStartItem, ToolArgsItem, ToolEndItem, StopReason>;

// Turns one "data:" payload into items; malformed payloads give none.
using PayloadParser = std::function<std::vector<StreamItem>(std::string_view payload)>;

// A tool call's accumulated argument text as its input: text that is blank
// gives an empty object, text that is not JSON gives null.
json::Value parse_tool_input(std::string_view text);

// A usage counter: present only for a non-negative JSON integer.
std::optional<std::uint64_t> usage_counter(const json::Value& value);

}  // namespace pelr::providers
