#include <bzlib.h>

#include <algorithm>
#include <climits>

#include "documents/zip/zip_decoder.h"

namespace pelr::documents::zip {

namespace {

// One bzip2 stream. Its blocks are at most 900 kB, so it needs no bound of
// its own; its block checksums fail as damaged data.
class Bzip2Decoder final : public ZipDecoder {
 public:
  explicit Bzip2Decoder(std::string_view data) : rest_(data) {}
  ~Bzip2Decoder() override {
    if (initialised_) BZ2_bzDecompressEnd(&stream_);
  }

  Result<std::size_t> decode(std::span<char> out, bool& finished) override {
    if (!initialised_) {
      // Not the "small" mode: it halves the memory and doubles the time.
      if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) return fail(decoder_out_of_memory());
      initialised_ = true;
    }
    return decode_stream(rest_, out, finished, [&](std::string_view in, std::span<char> to) {
      return decompress_some(in, to);
    });
  }

 private:
  Result<DecodeStep> decompress_some(std::string_view in, std::span<char> out) {
    unsigned in_chunk = static_cast<unsigned>(std::min<std::size_t>(in.size(), UINT_MAX));
    unsigned out_chunk = static_cast<unsigned>(std::min<std::size_t>(out.size(), UINT_MAX));
    stream_.next_in = const_cast<char*>(in.data());
    stream_.avail_in = in_chunk;
    stream_.next_out = out.data();
    stream_.avail_out = out_chunk;
    int status = BZ2_bzDecompress(&stream_);
    if (status == BZ_MEM_ERROR) return fail(decoder_out_of_memory());
    if (status != BZ_OK && status != BZ_STREAM_END) return fail(damaged_data());
    return DecodeStep{.consumed = in_chunk - stream_.avail_in,
                      .produced = out_chunk - stream_.avail_out,
                      .ended = status == BZ_STREAM_END};
  }

  std::string_view rest_;
  bz_stream stream_{};
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<ZipDecoder> make_bzip2_decoder(std::string_view data) {
  return std::make_unique<Bzip2Decoder>(data);
}

}  // namespace pelr::documents::zip
