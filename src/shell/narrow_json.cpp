#include "shell/narrow_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/unicode.h"

namespace pelr::shell {

namespace {

void append_escape(std::string& out, std::uint32_t unit) {
  fmt::format_to(std::back_inserter(out), "\\u{:04x}", unit);
}

}  // namespace

void append_narrowed(std::string& out, std::string_view json) {
  // The narrow runs between wide characters are copied whole: a listing of
  // megabytes is narrowed while the page waits.
  for (auto at = json.begin(); at != json.end();) {
    const auto run_end = std::find_if(at, json.end(), leads_wide);
    out.append(at, run_end);
    at = run_end;
    if (at == json.end()) break;
    const auto offset = static_cast<std::size_t>(at - json.begin());
    const base::DecodedChar decoded = base::decode_utf8_at(json, offset);
    at += static_cast<std::ptrdiff_t>(decoded.size);
    auto code = static_cast<std::uint32_t>(decoded.value);
    if (code > 0xFFFF) {
      code -= 0x10000;
      append_escape(out, 0xD800 + (code >> 10));
      append_escape(out, 0xDC00 + (code & 0x3FF));
    } else {
      append_escape(out, code);
    }
  }
}

}  // namespace pelr::shell
