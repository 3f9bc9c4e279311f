#include "shell/narrow_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/unicode.h"

namespace pelr::shell {

namespace {

// Lead bytes of the UTF-8 sequences of characters above U+00FF: 0xC2 and
// 0xC3 lead the two-byte forms of U+0080-U+00FF, and continuation bytes are
// below 0xC0.
bool leads_wide(unsigned char byte) {
  return byte >= 0xC4;
}

void append_escape(std::string& out, std::uint32_t unit) {
  fmt::format_to(std::back_inserter(out), "\\u{:04x}", unit);
}

}  // namespace

std::optional<std::string> narrow_json(std::string_view json) {
  const auto wide = static_cast<std::size_t>(std::count_if(
      json.begin(), json.end(), [](char c) { return leads_wide(static_cast<unsigned char>(c)); }));
  if (wide == 0 || wide * kNarrowLimit > json.size()) return std::nullopt;
  std::string out;
  out.reserve(json.size() + wide * 10);
  for (std::size_t i = 0; i < json.size();) {
    const auto lead = static_cast<unsigned char>(json[i]);
    if (!leads_wide(lead)) {
      out += json[i++];
      continue;
    }
    const base::DecodedChar decoded = base::decode_utf8_at(json, i);
    i += decoded.size;
    auto code = static_cast<std::uint32_t>(decoded.value);
    if (code > 0xFFFF) {
      code -= 0x10000;
      append_escape(out, 0xD800 + (code >> 10));
      append_escape(out, 0xDC00 + (code & 0x3FF));
    } else {
      append_escape(out, code);
    }
  }
  return out;
}

}  // namespace pelr::shell
