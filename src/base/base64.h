#pragma once

#include <string>
#include <string_view>

namespace pelr::documents::ocr {

// `bytes` in standard base64 (RFC 4648: "+" and "/", "=" padding, no line
// breaks), as the providers take documents and pictures. Pure.
std::string base64_encode(std::string_view bytes);

}  // namespace pelr::documents::ocr
