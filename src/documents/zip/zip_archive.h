#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "documents/zip/zip_entry_reader.h"

namespace pelr::documents::zip {

// One entry of the central directory, as the archive declares it. The sizes are
// declarations only: readers trust the bytes actually produced, never these.
struct ZipEntry {
  // The stored name, byte for byte; it is only ever compared, never used as a
  // path on disk.
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;
};

// A ZIP archive read from bytes in memory: its central directory (ZIP64
// included), entry lookup by exact name, and decompressing readers for stored,
// deflated and Zstandard entries. Nothing is written anywhere.
//
// The archive views `bytes`, which must outlive it and every reader it opens.
// A value owned by one thread at a time; separate archives share nothing.
class ZipArchive {
 public:
  // Reads the end-of-central-directory record and the central directory.
  // Fails with kMalformed ("Could not find EOCD" for bytes that are no ZIP
  // archive) or kUnsupportedArchive (an archive split over several disks).
  [[nodiscard]] static Result<ZipArchive> open(std::string_view bytes);

  // Entries in central-directory order.
  const std::vector<ZipEntry>& entries() const { return entries_; }

  // The first entry whose name equals `name` exactly (case-sensitive), or null.
  const ZipEntry* find(std::string_view name) const;

  // A reader of the entry's decompressed content. Refuses, in this order, an
  // encrypted entry (kUnsupportedArchive "Password required to decrypt file"),
  // a damaged local header (kMalformed "Invalid local file header") and a
  // compression method other than stored (0), deflate (8) and Zstandard (93)
  // (kUnsupportedMethod).
  [[nodiscard]] Result<ZipEntryReader> open_entry(const ZipEntry& entry) const;

 private:
  ZipArchive(std::string_view bytes, std::vector<ZipEntry> entries)
      : bytes_(bytes), entries_(std::move(entries)) {}

  std::string_view bytes_;
  std::vector<ZipEntry> entries_;
};

}  // namespace pelr::documents::zip
