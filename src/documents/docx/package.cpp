#include "documents/docx/package.h"

#include <fmt/format.h>

#include <algorithm>

namespace pelr::documents::docx {

namespace {

constexpr std::size_t kChunkBytes = 1024 * 1024;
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
  std::string content;
  content.reserve(std::min<std::uint64_t>(entry->uncompressed_size, kPartLimitBytes + 1));
  while (content.size() <= kPartLimitBytes) {
    std::size_t had = content.size();
    content.resize(had + std::min(kChunkBytes, kPartLimitBytes + 1 - had));
    auto read = reader->read({content.data() + had, content.size() - had});
    if (!read) {
      return fail(DocxErrorKind::kPartCorrupt,
                  fmt::format("{} is corrupt: {}", part, read.error().message()));
    }
    content.resize(had + *read);
    if (*read == 0) break;
  }
  if (content.size() > kPartLimitBytes) {
    return fail(DocxErrorKind::kPartTooLarge,
                fmt::format("{} expands to more than the {} MB limit", part, kLimitMegabytes));
  }
  return content;
}

}  // namespace pelr::documents::docx
