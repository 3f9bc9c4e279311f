#pragma once

// The decompressors behind ZipEntryReader, one per compression method, and
// what they share. Used by ZipEntryReader only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/result.h"
#include "documents/zip/zip_entry.h"

namespace pelr::documents::zip {

// No part anyone may read is larger than 64 MiB, so no window or dictionary
// larger than that is ever needed to produce it: a method whose data asks for
// more is refused (Zstandard, XZ) or given that much (LZMA).
inline constexpr std::uint64_t kLargestWindow = std::uint64_t{1} << 26;

// Turns the stored bytes of one entry into its content, chunk by chunk. Every
// failure is a kIo error: damaged data, data that ends early, or data that
// asks for more memory than kLargestWindow allows.
class ZipDecoder {
 public:
  virtual ~ZipDecoder() = default;
  // Writes up to `out.size()` bytes (never asked with an empty `out`); sets
  // `finished` once the content is whole.
  virtual Result<std::size_t> decode(std::span<char> out, bool& finished) = 0;
};

// A decoder for `entry`, whose stored bytes are `data`; null for a method no
// decoder here reads.
std::unique_ptr<ZipDecoder> make_decoder(const ZipEntry& entry, std::string_view data);

std::unique_ptr<ZipDecoder> make_deflate_decoder(std::string_view data);
std::unique_ptr<ZipDecoder> make_bzip2_decoder(std::string_view data);
// ZIP's own LZMA: a small header, then raw LZMA data that ends with an end
// marker when `end_marker`, else after `declared_size` bytes of content.
std::unique_ptr<ZipDecoder> make_lzma_decoder(std::string_view data, bool end_marker,
                                              std::uint64_t declared_size);
std::unique_ptr<ZipDecoder> make_zstd_decoder(std::string_view data);
std::unique_ptr<ZipDecoder> make_xz_decoder(std::string_view data);

Error data_ends_early();
Error damaged_data();
Error decoder_out_of_memory();

// What one call of a streaming decompressor did with the input it was given.
struct DecodeStep {
  std::size_t consumed = 0;
  std::size_t produced = 0;
  // The compressed stream is complete.
  bool ended = false;
};

// The loop every streaming decoder runs: calls `step(rest, out)` (a
// Result<DecodeStep>) until `out` is full or the stream ends, taking what it
// consumed off `rest`. A call that neither reads nor writes is data that ends
// early when nothing is left, else damaged data.
template <class Step>
Result<std::size_t> decode_stream(std::string_view& rest, std::span<char> out, bool& finished,
                                  Step&& step) {
  std::size_t produced = 0;
  while (produced < out.size()) {
    Result<DecodeStep> done = step(rest, out.subspan(produced));
    if (!done) return fail(std::move(done.error()));
    rest.remove_prefix(done->consumed);
    produced += done->produced;
    if (done->ended) {
      finished = true;
      break;
    }
    if (done->consumed == 0 && done->produced == 0) {
      return fail(rest.empty() ? data_ends_early() : damaged_data());
    }
  }
  return produced;
}

}  // namespace pelr::documents::zip
