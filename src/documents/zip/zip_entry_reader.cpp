#include "documents/zip/zip_entry_reader.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "documents/zip/zip_error.h"

namespace pelr::documents::zip {

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kZstandard = 93;

// Frames that ask for a larger window than the largest part anyone may read
// (64 MiB) are refused rather than allocated.
constexpr int kZstdWindowLogMax = 26;

Error data_ends_early() {
  return zip_io_error("the compressed data ends early");
}
Error damaged_data() {
  return zip_io_error("the compressed data is damaged");
}

}  // namespace

// Turns the stored bytes of one entry into its content, chunk by chunk.
class ZipEntryReader::Decoder {
 public:
  virtual ~Decoder() = default;
  // Writes up to `out.size()` bytes; sets `finished` once the content is whole.
  virtual Result<std::size_t> decode(std::span<char> out, bool& finished) = 0;
};

namespace {

class StoredDecoder final : public ZipEntryReader::Decoder {
 public:
  explicit StoredDecoder(std::string_view data) : rest_(data) {}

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

class DeflateDecoder final : public ZipEntryReader::Decoder {
 public:
  explicit DeflateDecoder(std::string_view data) : rest_(data) {}
  ~DeflateDecoder() override {
    if (initialised_) inflateEnd(&stream_);
  }

  Result<std::size_t> decode(std::span<char> out, bool& finished) override {
    if (!initialised_) {
      // zlib keeps a pointer back to the stream, so it lives in place here.
      if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return fail(zip_io_error("out of memory"));
      initialised_ = true;
    }
    std::size_t produced = 0;
    while (produced < out.size()) {
      uInt in_chunk = static_cast<uInt>(std::min<std::size_t>(rest_.size(), UINT_MAX));
      uInt out_chunk = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT_MAX));
      stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest_.data()));
      stream_.avail_in = in_chunk;
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      stream_.avail_out = out_chunk;
      int status = inflate(&stream_, Z_NO_FLUSH);
      std::size_t consumed = in_chunk - stream_.avail_in;
      std::size_t made = out_chunk - stream_.avail_out;
      rest_.remove_prefix(consumed);
      produced += made;
      if (status == Z_STREAM_END) {
        finished = true;
        break;
      }
      if (status == Z_MEM_ERROR) return fail(zip_io_error("out of memory"));
      if (status != Z_OK && status != Z_BUF_ERROR) return fail(damaged_data());
      if (consumed == 0 && made == 0)
        return fail(rest_.empty() ? data_ends_early() : damaged_data());
    }
    return produced;
  }

 private:
  std::string_view rest_;
  z_stream stream_{};
  bool initialised_ = false;
};

class ZstdDecoder final : public ZipEntryReader::Decoder {
 public:
  explicit ZstdDecoder(std::string_view data) : rest_(data), stream_(ZSTD_createDStream()) {}
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }

  Result<std::size_t> decode(std::span<char> out, bool& finished) override {
    if (stream_ == nullptr) return fail(zip_io_error("out of memory"));
    if (!configured_) {
      ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, kZstdWindowLogMax);
      configured_ = true;
    }
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    while (output.pos < output.size) {
      ZSTD_inBuffer input{rest_.data(), rest_.size(), 0};
      std::size_t before = output.pos;
      std::size_t status = ZSTD_decompressStream(stream_, &output, &input);
      rest_.remove_prefix(input.pos);
      if (ZSTD_isError(status)) return fail(zip_io_error(ZSTD_getErrorName(status)));
      if (status == 0 && rest_.empty()) {
        // A frame ended and no further frame follows.
        finished = true;
        break;
      }
      if (rest_.empty() && output.pos == before && input.pos == 0) return fail(data_ends_early());
    }
    return output.pos;
  }

 private:
  std::string_view rest_;
  ZSTD_DStream* stream_;
  bool configured_ = false;
};

}  // namespace

Result<ZipEntryReader> ZipEntryReader::start(std::uint16_t method, std::string_view data,
                                             std::uint32_t expected_crc) {
  switch (method) {
    case kStored:
      return ZipEntryReader(std::make_unique<StoredDecoder>(data), expected_crc);
    case kDeflated:
      return ZipEntryReader(std::make_unique<DeflateDecoder>(data), expected_crc);
    case kZstandard:
      return ZipEntryReader(std::make_unique<ZstdDecoder>(data), expected_crc);
    default:
      return fail(zip_unsupported_method(method));
  }
}

ZipEntryReader::ZipEntryReader(std::unique_ptr<Decoder> decoder, std::uint32_t expected_crc)
    : decoder_(std::move(decoder)), expected_crc_(expected_crc) {}
ZipEntryReader::ZipEntryReader(ZipEntryReader&&) noexcept = default;
ZipEntryReader& ZipEntryReader::operator=(ZipEntryReader&&) noexcept = default;
ZipEntryReader::~ZipEntryReader() = default;

Result<std::size_t> ZipEntryReader::read(std::span<char> out) {
  if (finished_ || out.empty()) return 0;
  auto produced = decoder_->decode(out, finished_);
  if (!produced) return produced;
  crc_ = static_cast<std::uint32_t>(
      crc32_z(crc_, reinterpret_cast<const Bytef*>(out.data()), *produced));
  if (finished_ && crc_ != expected_crc_) {
    return fail(zip_io_error("the checksum of the content does not match (CRC error)"));
  }
  return produced;
}

}  // namespace pelr::documents::zip
