#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace pelr::documents::zip {

// The failures of the ZIP reader. Each error's message is already the sentence
// a lawyer reads inside the DOCX failure texts ("not a readable .docx: {}",
// "{part} is unreadable: {}", "{part} is corrupt: {}"):
//   kIo                 the failure's own text (damaged data, checksum mismatch)
//   kMalformed          "the file is not a valid zip archive ({detail})"
//   kUnsupportedArchive "unsupported archive ({detail})"
//   kUnsupportedMethod  "unsupported compression method ({method})"
enum class ZipErrorKind { kIo, kMalformed, kUnsupportedArchive, kUnsupportedMethod };

Error zip_io_error(std::string text);
Error zip_malformed(std::string_view detail);
Error zip_unsupported_archive(std::string_view detail);
Error zip_unsupported_method(std::uint16_t method);

}  // namespace pelr::documents::zip
