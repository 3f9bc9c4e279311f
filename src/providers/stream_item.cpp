/*
 * Converts tool-argument text and usage numbers for the reply stream, giving a fallback value
 * instead of an error when the input does not fit.
 */
#include "providers/stream_item.h"

#include "base/json/reader.h"
#include "base/unicode.h"

namespace pelr::providers {

json::Value parse_tool_input(std::string_view text) {
  if (base::trim_white_space(text).empty()) return json::Object{};
  auto parsed = json::parse(text);
  return parsed ? std::move(*parsed) : json::Value();
}

std::optional<std::uint64_t> usage_counter(const json::Value& value) {
  return value.as_u64();
}

}  // namespace pelr::providers
