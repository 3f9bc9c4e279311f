#pragma once

// Standard base64 (RFC 4648: "+" and "/", "=" padding, no line breaks), the
// one codec of the program: the providers take documents and pictures in it,
// and the updater's signature files are written in it. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace pelr::base {

std::string base64_encode(std::string_view bytes);

// The bytes `text` encodes; none when it is empty, not a multiple of four
// characters long, or holds a character outside the alphabet and "=" (line
// breaks and spaces included). A final "=" or "==" drops one or two bytes;
// an "=" elsewhere is not refused and reads as zero bits.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace pelr::base
