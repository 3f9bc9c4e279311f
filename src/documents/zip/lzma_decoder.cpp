#include <lzma.h>

#include <algorithm>

#include "documents/zip/zip_decoder.h"
#include "documents/zip/zip_error.h"

namespace pelr::documents::zip {

namespace {

// An XZ stream may use the largest window a part needs, and the decoder's own
// tables beside it (xz's strongest preset needs 65 MiB in all).
constexpr std::uint64_t kXzMemoryLimit = kLargestWindow + 8 * 1024 * 1024;

// ZIP's LZMA header: version (2 bytes), size of the properties (2 bytes,
// little-endian), then LZMA1's 5 bytes of properties: lc, lp and pb packed in
// one byte as (pb * 5 + lp) * 9 + lc, and the dictionary size (4 bytes,
// little-endian).
constexpr std::size_t kLzmaHeaderStart = 4;
constexpr std::size_t kLzmaPropertiesSize = 5;
constexpr unsigned kLzmaLargestPackedProperties = 9 * 5 * 5 - 1;

Error needs_too_much_memory() {
  return zip_io_error("the compressed data asks for more memory than a document part may use");
}

unsigned byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// A liblzma decoder over the rest of the entry, set up by start() on the
// first read. liblzma checks the integrity that its format carries (XZ's own
// checks) as damaged data.
class LiblzmaDecoder : public ZipDecoder {
 public:
  explicit LiblzmaDecoder(std::string_view data) : rest_(data) {}
  ~LiblzmaDecoder() override { lzma_end(&stream_); }

  Result<std::size_t> decode(std::span<char> out, bool& finished) override {
    if (!started_) {
      if (Result<void> started = start(rest_, stream_); !started) {
        return fail(std::move(started.error()));
      }
      started_ = true;
    }
    return decode_stream(rest_, out, finished, [&](std::string_view in, std::span<char> to) {
      return code_some(in, to);
    });
  }

 protected:
  // Sets `stream` up to decode what follows in `rest`, taking any header of
  // the method's own off it.
  virtual Result<void> start(std::string_view& rest, lzma_stream& stream) = 0;

 private:
  Result<DecodeStep> code_some(std::string_view in, std::span<char> out) {
    stream_.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
    stream_.avail_in = in.size();
    stream_.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream_.avail_out = out.size();
    // All that is left of the entry is given each time.
    lzma_ret status = lzma_code(&stream_, LZMA_FINISH);
    DecodeStep step{.consumed = in.size() - stream_.avail_in,
                    .produced = out.size() - stream_.avail_out,
                    .ended = status == LZMA_STREAM_END};
    switch (status) {
      case LZMA_OK:
      case LZMA_STREAM_END:
      case LZMA_BUF_ERROR:  // no progress: told apart by decode_stream
        return step;
      case LZMA_MEM_ERROR:
        return fail(decoder_out_of_memory());
      case LZMA_MEMLIMIT_ERROR:
        return fail(needs_too_much_memory());
      default:
        return fail(damaged_data());
    }
  }

  std::string_view rest_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  bool started_ = false;
};

Result<void> set_up(lzma_ret status) {
  switch (status) {
    case LZMA_OK:
      return {};
    case LZMA_MEM_ERROR:
      return fail(decoder_out_of_memory());
    default:  // options liblzma does not take
      return fail(damaged_data());
  }
}

class LzmaDecoder final : public LiblzmaDecoder {
 public:
  LzmaDecoder(std::string_view data, bool end_marker, std::uint64_t declared_size)
      : LiblzmaDecoder(data), end_marker_(end_marker), declared_size_(declared_size) {}

 protected:
  Result<void> start(std::string_view& rest, lzma_stream& stream) override {
    if (rest.size() < kLzmaHeaderStart) return fail(data_ends_early());
    std::size_t properties_size = byte_at(rest, 2) | byte_at(rest, 3) << 8;
    if (properties_size != kLzmaPropertiesSize) return fail(damaged_data());
    if (rest.size() < kLzmaHeaderStart + kLzmaPropertiesSize) return fail(data_ends_early());
    unsigned packed = byte_at(rest, 4);
    if (packed > kLzmaLargestPackedProperties) return fail(damaged_data());
    options_.lc = packed % 9;
    options_.lp = packed / 9 % 5;
    options_.pb = packed / 45;
    std::uint32_t dictionary = byte_at(rest, 5) | byte_at(rest, 6) << 8 | byte_at(rest, 7) << 16 |
                               static_cast<std::uint32_t>(byte_at(rest, 8)) << 24;
    // A larger dictionary than the content can fill is never read from: the
    // data of a part that may be read refers back at most kLargestWindow.
    options_.dict_size =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(dictionary, kLargestWindow));
    // Without the end marker the content ends after its declared size, as
    // the format says; an end marker there too is taken.
    options_.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options_, end_marker_ ? UINT64_MAX : declared_size_);
    rest.remove_prefix(kLzmaHeaderStart + kLzmaPropertiesSize);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options_}, {LZMA_VLI_UNKNOWN, nullptr}};
    return set_up(lzma_raw_decoder(&stream, filters));
  }

 private:
  bool end_marker_;
  std::uint64_t declared_size_;
  lzma_options_lzma options_{};
};

// One XZ stream (what follows it is ignored, as after a deflate stream).
class XzDecoder final : public LiblzmaDecoder {
 public:
  using LiblzmaDecoder::LiblzmaDecoder;

 protected:
  Result<void> start(std::string_view&, lzma_stream& stream) override {
    return set_up(lzma_stream_decoder(&stream, kXzMemoryLimit, 0));
  }
};

}  // namespace

std::unique_ptr<ZipDecoder> make_lzma_decoder(std::string_view data, bool end_marker,
                                              std::uint64_t declared_size) {
  return std::make_unique<LzmaDecoder>(data, end_marker, declared_size);
}

std::unique_ptr<ZipDecoder> make_xz_decoder(std::string_view data) {
  return std::make_unique<XzDecoder>(data);
}

}  // namespace pelr::documents::zip
