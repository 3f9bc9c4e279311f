#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelr::providers::http {

// Decodes a response body to UTF-8 text: the encoding is the "charset"
// parameter of `content_type`, UTF-8 when there is none or ICU does not know
// the name; a byte-order mark at the start (UTF-8, UTF-16LE or UTF-16BE) wins
// over both and is dropped. Bytes that do not decode become U+FFFD. Pure.
std::string decode_body_text(std::string_view body, std::optional<std::string_view> content_type);

}  // namespace pelr::providers::http
