#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"
#include "documents/zip/zip_entry.h"
#include "documents/zip/zip_entry_reader.h"

namespace pelr::documents::zip {

// A ZIP archive read from bytes in memory: its central directory (ZIP64
// included), entry lookup by exact name, and decompressing readers for stored,
// deflated, bzip2, LZMA, Zstandard and XZ entries. Nothing is written anywhere.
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
  // compression method other than stored (0), deflate (8), bzip2 (12), LZMA
  // (14), Zstandard (93) and XZ (95) (kUnsupportedMethod): enhanced deflate (9)
  // and PPMd (98) among them, which no library of the platform decodes.
  [[nodiscard]] Result<ZipEntryReader> open_entry(const ZipEntry& entry) const;

 private:
  ZipArchive(std::string_view bytes, std::vector<ZipEntry> entries)
      : bytes_(bytes), entries_(std::move(entries)) {}

  std::string_view bytes_;
  std::vector<ZipEntry> entries_;
};

}  // namespace pelr::documents::zip
