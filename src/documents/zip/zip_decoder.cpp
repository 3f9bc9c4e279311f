/*
 * Picks the decompressor for an entry by its method number and supplies the plain copy used for
 * stored entries. It also words the errors that the decoders share, so the same failure reads
 * alike whatever the method.
 */
#include "documents/zip/zip_decoder.h"

#include <algorithm>
#include <cstring>

#include "documents/zip/zip_error.h"

namespace pelr::documents::zip {

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kBzip2 = 12;
constexpr std::uint16_t kLzma = 14;
constexpr std::uint16_t kZstandard = 93;
constexpr std::uint16_t kXz = 95;

// General-purpose bit 1 of an LZMA entry: its data ends with an end marker.
constexpr std::uint16_t kLzmaEndMarkerFlag = 0x0002;

class StoredDecoder final : public ZipDecoder {
 public:
  explicit StoredDecoder(std::string_view data) : rest_(data) {}

  // Stored data has no end mark of its own: the content is whole once the given bytes run out, and
  // an empty entry finishes on the first call with 0 bytes. Data cut short also finishes here,
  // leaving the reader's checksum to tell.
  Result<std::size_t> decode(std::span<char> out, bool& finished) override {
    std::size_t n = std::min(out.size(), rest_.size());
    std::memcpy(out.data(), rest_.data(), n);
    rest_.remove_prefix(n);
    finished = rest_.empty();
    return n;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::unique_ptr<ZipDecoder> make_decoder(const ZipEntry& entry, std::string_view data) {
  switch (entry.method) {
    case kStored:
      return std::make_unique<StoredDecoder>(data);
    case kDeflated:
      return make_deflate_decoder(data);
    case kBzip2:
      return make_bzip2_decoder(data);
    case kLzma:
      // Raw LZMA data without an end marker needs the declared size to know where to stop.
      return make_lzma_decoder(data, (entry.flags & kLzmaEndMarkerFlag) != 0,
                               entry.uncompressed_size);
    case kZstandard:
      return make_zstd_decoder(data);
    case kXz:
      return make_xz_decoder(data);
    // ZipEntryReader::start turns null into the unsupported-method error.
    default:
      return nullptr;
  }
}

Error data_ends_early() {
  return zip_io_error("the compressed data ends early");
}

Error damaged_data() {
  return zip_io_error("the compressed data is damaged");
}

Error decoder_out_of_memory() {
  return zip_io_error("out of memory");
}

}  // namespace pelr::documents::zip
