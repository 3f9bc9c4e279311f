/*
 * Streams the content of one entry and checks its CRC-32 on the way. The start step chooses a
 * decoder; each read then lets it fill the caller's buffer and adds those bytes to a running
 * checksum, which is compared once the decoder reports the end.
 */
#include "documents/zip/zip_entry_reader.h"

#include <zlib.h>

#include "documents/zip/zip_decoder.h"
#include "documents/zip/zip_error.h"

namespace pelr::documents::zip {

Result<ZipEntryReader> ZipEntryReader::start(const ZipEntry& entry, std::string_view data) {
  std::unique_ptr<ZipDecoder> decoder = make_decoder(entry, data);
  if (decoder == nullptr) return fail(zip_unsupported_method(entry.method));
  return ZipEntryReader(std::move(decoder), entry.crc32);
}

ZipEntryReader::ZipEntryReader(std::unique_ptr<ZipDecoder> decoder, std::uint32_t expected_crc)
    : decoder_(std::move(decoder)), expected_crc_(expected_crc) {}
// Defaulted here because the header only declares ZipDecoder, and destroying the unique_ptr needs
// the whole type.
ZipEntryReader::ZipEntryReader(ZipEntryReader&&) noexcept = default;
ZipEntryReader& ZipEntryReader::operator=(ZipEntryReader&&) noexcept = default;
ZipEntryReader::~ZipEntryReader() = default;

Result<std::size_t> ZipEntryReader::read(std::span<char> out) {
  // An empty buffer returns early because decoders must not be asked with one.
  if (finished_ || out.empty()) return 0;
  auto produced = decoder_->decode(out, finished_);
  if (!produced) return produced;
  crc_ = static_cast<std::uint32_t>(
      crc32_z(crc_, reinterpret_cast<const Bytef*>(out.data()), *produced));
  // Bytes from earlier reads are unverified until this comparison passes.
  if (finished_ && crc_ != expected_crc_) {
    return fail(zip_io_error("the checksum of the content does not match (CRC error)"));
  }
  return produced;
}

}  // namespace pelr::documents::zip
