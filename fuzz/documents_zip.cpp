// Fuzz target for the ZIP reader: any bytes either fail to open with a message
// or give entries whose content reads to its end, to a failure with a message,
// or to the cap, never past the buffer it is given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "documents/zip/zip_archive.h"

namespace {

constexpr std::size_t kMaxEntries = 16;
constexpr std::size_t kMaxContent = 1 << 20;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto archive = pelr::documents::zip::ZipArchive::open(bytes);
  if (!archive) {
    check(!archive.error().message().empty());
    return 0;
  }
  std::size_t opened = 0;
  for (const auto& entry : archive->entries()) {
    if (++opened > kMaxEntries) break;
    check(archive->find(entry.name) != nullptr);
    auto reader = archive->open_entry(entry);
    if (!reader) {
      check(!reader.error().message().empty());
      continue;
    }
    std::vector<char> chunk(4096);
    std::size_t total = 0;
    while (total <= kMaxContent) {
      auto n = reader->read(chunk);
      if (!n) {
        check(!n.error().message().empty());
        break;
      }
      check(*n <= chunk.size());
      if (*n == 0) break;
      total += *n;
    }
  }
  return 0;
}
