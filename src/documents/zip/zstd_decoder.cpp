/*
 * Decompresses Zstandard data held in memory, a buffer at a time. The decoder keeps only a view of
 * its input, so the bytes must outlive it; each decode call passes that view to decode_stream with
 * decompress_some, which makes a single library call and reports how far it got.
 */
#include <zstd.h>

#include "documents/zip/zip_decoder.h"
#include "documents/zip/zip_error.h"

namespace pelr::documents::zip {

namespace {

// Frames that ask for a larger window than kLargestWindow are refused rather
// than allocated.
constexpr int kZstdWindowLogMax = 26;
// 2^26 is 67,108,864 bytes, or 64 MiB; the build stops if the two limits drift apart.
static_assert(std::uint64_t{1} << kZstdWindowLogMax == kLargestWindow);

class ZstdDecoder final : public ZipDecoder {
 public:
  explicit ZstdDecoder(std::string_view data) : rest_(data), stream_(ZSTD_createDStream()) {}
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }

  Result<std::size_t> decode(std::span<char> out, bool& finished) override {
    // ZSTD_createDStream gives null when it cannot allocate, and the constructor has no result to
    // report that through.
    if (stream_ == nullptr) return fail(decoder_out_of_memory());
    if (!configured_) {
      ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, kZstdWindowLogMax);
      configured_ = true;
    }
    return decode_stream(rest_, out, finished, [&](std::string_view in, std::span<char> to) {
      return decompress_some(in, to);
    });
  }

 private:
  Result<DecodeStep> decompress_some(std::string_view in, std::span<char> out) {
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    // The call advances both pos fields; a nonzero status that is no error means the frame is not
    // yet fully decoded and flushed.
    std::size_t status = ZSTD_decompressStream(stream_, &output, &input);
    if (ZSTD_isError(status)) return fail(zip_io_error(ZSTD_getErrorName(status)));
    // A frame ended and no further frame follows.
    return DecodeStep{.consumed = input.pos,
                      .produced = output.pos,
                      .ended = status == 0 && input.pos == in.size()};
  }

  std::string_view rest_;
  ZSTD_DStream* stream_;
  bool configured_ = false;
};

}  // namespace

std::unique_ptr<ZipDecoder> make_zstd_decoder(std::string_view data) {
  return std::make_unique<ZstdDecoder>(data);
}

}  // namespace pelr::documents::zip
