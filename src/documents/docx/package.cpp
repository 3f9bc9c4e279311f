/*
 * Reads named parts of a DOCX archive into memory, expanding each into a growing buffer and
 * turning a failure at any step into its error kind and sentence.
 */
#include "documents/docx/package.h"

#include <fmt/format.h>

#include <algorithm>

namespace pelr::documents::docx {

namespace {

constexpr std::size_t kFirstChunkBytes = 64 * 1024;
constexpr std::size_t kLimitMegabytes = kPartLimitBytes / (1024 * 1024);

}  // namespace

Result<zip::ZipArchive> open_docx_package(std::string_view bytes) {
  return zip::ZipArchive::open(bytes);
}

Result<std::optional<std::string>> read_docx_part(const zip::ZipArchive& package,
                                                  std::string_view part) {
  const zip::ZipEntry* entry = package.find(part);
  if (entry == nullptr) return std::nullopt;
  auto reader = package.open_entry(*entry);
  if (!reader) {
    return fail(DocxErrorKind::kPartUnreadable,
                fmt::format("{} is unreadable: {}", part, reader.error().message()));
  }
  // The buffer doubles as the content comes: a declared size is never
  // trusted, not even to reserve memory.
  std::string content(kFirstChunkBytes, '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == content.size()) {
      // The buffer grows from 64 KiB by doubling to 64 MiB, then by a single byte. If that byte
      // gets filled, the part is too large.
      if (content.size() > kPartLimitBytes) break;
      content.resize(std::min(content.size() * 2, kPartLimitBytes + 1));
    }
    auto read = reader->read({content.data() + filled, content.size() - filled});
    if (!read) {
      return fail(DocxErrorKind::kPartCorrupt,
                  fmt::format("{} is corrupt: {}", part, read.error().message()));
    }
    // The span passed to the reader has room at this point, so zero bytes mean the end of the
    // part.
    if (*read == 0) break;
    filled += *read;
  }
  // Cutting to the bytes read must precede the size check: a part of exactly 64 MiB ends in a
  // buffer one byte longer and still passes.
  content.resize(filled);
  if (content.size() > kPartLimitBytes) {
    return fail(DocxErrorKind::kPartTooLarge,
                fmt::format("{} expands to more than the {} MB limit", part, kLimitMegabytes));
  }
  return content;
}

}  // namespace pelr::documents::docx
