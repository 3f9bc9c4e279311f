/*
 * Builds the errors of the ZIP reader, pairing each kind with its message. Callers pass only the
 * detail, such as "Could not find EOCD", and the fixed wording around it is added here.
 */
#include "documents/zip/zip_error.h"

#include <fmt/format.h>

namespace pelr::documents::zip {

// Unlike the others, this text is used as it stands.
Error zip_io_error(std::string text) {
  return Error(ZipErrorKind::kIo, std::move(text));
}

Error zip_malformed(std::string_view detail) {
  return Error(ZipErrorKind::kMalformed,
               fmt::format("the file is not a valid zip archive ({})", detail));
}

Error zip_unsupported_archive(std::string_view detail) {
  return Error(ZipErrorKind::kUnsupportedArchive, fmt::format("unsupported archive ({})", detail));
}

Error zip_unsupported_method(std::uint16_t method) {
  return Error(ZipErrorKind::kUnsupportedMethod,
               fmt::format("unsupported compression method ({})", method));
}

}  // namespace pelr::documents::zip
