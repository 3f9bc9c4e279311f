#pragma once

#include <cstdint>
#include <string>

namespace pelr::documents::zip {

// One entry of the central directory, as the archive declares it. The sizes are
// declarations only: readers trust the bytes actually produced, never these
// (except an LZMA entry without an end marker, whose content ends where its
// declared size says, as its format wants).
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

}  // namespace pelr::documents::zip
