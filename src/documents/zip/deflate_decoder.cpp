/*
 * Inflates the raw deflate data of one entry with zlib, a buffer at a time. Each decode hands
 * decode_stream a callback to inflate_some, which runs zlib once and reports the bytes read and
 * written. The input still unread and the zlib state carry over between calls, so successive
 * buffers continue one stream.
 */
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "documents/zip/zip_decoder.h"

namespace pelr::documents::zip {

namespace {

class DeflateDecoder final : public ZipDecoder {
 public:
  explicit DeflateDecoder(std::string_view data) : rest_(data) {}
  ~DeflateDecoder() override {
    if (initialised_) inflateEnd(&stream_);
  }

  Result<std::size_t> decode(std::span<char> out, bool& finished) override {
    // Negative window bits select raw deflate, with no zlib header or trailer around the data.
    if (!initialised_) {
      // zlib keeps a pointer back to the stream, so it lives in place here.
      if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return fail(decoder_out_of_memory());
      // Set only after a successful init, so the destructor ends only a stream that zlib has set
      // up.
      initialised_ = true;
    }
    return decode_stream(rest_, out, finished, [&](std::string_view in, std::span<char> to) {
      return inflate_some(in, to);
    });
  }

 private:
  Result<DecodeStep> inflate_some(std::string_view in, std::span<char> out) {
    // zlib counts in 32 bits; what exceeds UINT_MAX is offered again by the next step.
    uInt in_chunk = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT_MAX));
    uInt out_chunk = static_cast<uInt>(std::min<std::size_t>(out.size(), UINT_MAX));
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream_.avail_in = in_chunk;
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = out_chunk;
    int status = inflate(&stream_, Z_NO_FLUSH);
    if (status == Z_MEM_ERROR) return fail(decoder_out_of_memory());
    // Z_BUF_ERROR means no progress was possible; decode_stream sees the two zero counts and picks
    // the error.
    if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
      return fail(damaged_data());
    }
    return DecodeStep{.consumed = in_chunk - stream_.avail_in,
                      .produced = out_chunk - stream_.avail_out,
                      .ended = status == Z_STREAM_END};
  }

  std::string_view rest_;
  z_stream stream_{};
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<ZipDecoder> make_deflate_decoder(std::string_view data) {
  return std::make_unique<DeflateDecoder>(data);
}

}  // namespace pelr::documents::zip
