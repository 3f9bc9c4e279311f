#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/result.h"
#include "documents/zip/zip_entry.h"

namespace pelr::documents::zip {

class ZipDecoder;

// Streams the decompressed content of one entry (made by ZipArchive::open_entry).
// Damaged compressed data, data that ends early and a CRC-32 mismatch at the end
// of the entry are kIo failures of `read`, whatever the method. How much a
// caller reads is its own limit: decompression happens only as far as the
// caller asks.
//
// Views the archive's bytes. A value owned by one thread at a time.
class ZipEntryReader {
 public:
  ZipEntryReader(ZipEntryReader&&) noexcept;
  ZipEntryReader& operator=(ZipEntryReader&&) noexcept;
  ~ZipEntryReader();

  // Fills `out` as far as the entry goes; returns the number of bytes written,
  // 0 only at the end of the entry (after its checksum matched).
  [[nodiscard]] Result<std::size_t> read(std::span<char> out);

 private:
  friend class ZipArchive;

  // A reader of `entry`, whose stored bytes are `data`; kUnsupportedMethod
  // for a method it cannot decode.
  [[nodiscard]] static Result<ZipEntryReader> start(const ZipEntry& entry, std::string_view data);
  ZipEntryReader(std::unique_ptr<ZipDecoder> decoder, std::uint32_t expected_crc);

  std::unique_ptr<ZipDecoder> decoder_;
  std::uint32_t expected_crc_ = 0;
  std::uint32_t crc_ = 0;
  bool finished_ = false;
};

}  // namespace pelr::documents::zip
