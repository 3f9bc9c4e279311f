#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "documents/zip/zip_archive.h"

namespace pelr::documents::docx {

// Failures of reading a DOCX file, each with the sentence the lawyer reads.
enum class DocxErrorKind {
  kNotReadable,     // "not a readable .docx: {zip message}"
  kPartUnreadable,  // "{part} is unreadable: {zip message}"
  kPartCorrupt,     // "{part} is corrupt: {detail}"
  kPartTooLarge,    // "{part} expands to more than the 64 MB limit"
  kPartMissing,     // "not a .docx: {part} is missing"
  kInvalidXml,      // "{part} is not valid XML: {detail}"
};

// No part is expanded beyond 64 MiB, whatever the archive declares.
inline constexpr std::size_t kPartLimitBytes = 64 * 1024 * 1024;

// Opens the package over the file's bytes, which must outlive it. The error is
// the ZIP reader's, whose message is the sentence for the lawyer.
[[nodiscard]] Result<zip::ZipArchive> open_docx_package(std::string_view bytes);

// The expanded bytes of the part named exactly `part`, or nothing when the
// package has no such entry. Decompression stops one byte past the limit, so a
// part that would expand to gigabytes costs at most 64 MiB + 1 byte. Fails with
// kPartUnreadable, kPartCorrupt or kPartTooLarge.
[[nodiscard]] Result<std::optional<std::string>> read_docx_part(const zip::ZipArchive& package,
                                                                std::string_view part);

}  // namespace pelr::documents::docx
