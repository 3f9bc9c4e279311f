#include "shell/reply_parts.h"

#include "base/json/writer.h"
#include "shell/narrow_json.h"

namespace pelr::shell {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<std::string> listing_parts(std::string_view value_json, PartSizes sizes, bool narrow) {
  const std::string_view value = trimmed(value_json);
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') return {};

  std::vector<std::string> parts;
  std::string part;
  const auto close_part = [&] {
    part += ']';
    parts.push_back(std::move(part));
    part.clear();
  };
  // Where the element being scanned began; elements are copied whole.
  std::size_t element = 1;
  int depth = 0;
  bool in_string = false;
  const std::size_t end = value.size() - 1;  // the array's closing bracket
  for (std::size_t at = 1; at <= end; ++at) {
    const char c = value[at];
    if (in_string) {
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (depth == 0 && (c == ',' || at == end)) {
      const std::string_view item = trimmed(value.substr(element, at - element));
      element = at + 1;
      // An empty array, or a comma with no element before it.
      if (item.empty()) return {};
      const std::size_t part_bytes = parts.empty() ? sizes.first : sizes.rest;
      if (part.empty()) {
        part.reserve(part_bytes + item.size() + 2);
        part += '[';
      } else {
        part += ',';
      }
      if (narrow) {
        append_narrowed(part, item);
      } else {
        part += item;
      }
      if (part.size() >= part_bytes) close_part();
    }
  }
  if (depth != 0 || in_string) return {};
  if (!part.empty()) close_part();
  return parts;
}

std::string parted_envelope(std::string_view id, std::size_t count) {
  std::string out = R"({"ok":true,"parts":)";
  json::append_quoted(out, id);
  out += R"(,"count":)";
  out += std::to_string(count);
  out += '}';
  return out;
}

}  // namespace pelr::shell
