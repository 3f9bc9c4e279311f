#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/result.h"

namespace pelr::documents::zip {

// Streams the decompressed content of one entry (made by ZipArchive::open_entry).
// Damaged compressed data, data that ends early and a CRC-32 mismatch at the end
// of the entry are kIo failures of `read`. How much a caller reads is its own
// limit: decompression happens only as far as the caller asks.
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

  // The method-specific decompressor; defined with the reader.
  class Decoder;

 private:
  friend class ZipArchive;

  // A reader of `data` compressed with `method`; kUnsupportedMethod for a
  // method it cannot decode.
  [[nodiscard]] static Result<ZipEntryReader> start(std::uint16_t method, std::string_view data,
                                                    std::uint32_t expected_crc);
  ZipEntryReader(std::unique_ptr<Decoder> decoder, std::uint32_t expected_crc);

  std::unique_ptr<Decoder> decoder_;
  std::uint32_t expected_crc_ = 0;
  std::uint32_t crc_ = 0;
  bool finished_ = false;
};

}  // namespace pelr::documents::zip
