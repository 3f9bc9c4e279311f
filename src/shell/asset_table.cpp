/*
 * Keeps the embedded files sorted by path so that a lookup is a binary search giving a view of the
 * compressed bytes. Decompression is a separate step on that view and builds a new string.
 */
#include "shell/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace pelr::shell {

AssetTable::AssetTable(std::span<const AssetEntry> entries,
                       std::span<const std::string_view> script_hashes)
    : sorted_(entries.begin(), entries.end()), script_hashes_(script_hashes) {
  // find and paths both rely on this order; only the entries are copied, not the text they view.
  std::ranges::sort(sorted_, {}, &AssetEntry::path);
}

std::optional<std::string_view> AssetTable::find(std::string_view path) const {
  auto it = std::ranges::lower_bound(sorted_, path, {}, &AssetEntry::path);
  // lower_bound gives the first path not less than the one asked for: with "/a" and "/c" held,
  // "/b" lands on "/c", hence the comparison.
  if (it == sorted_.end() || it->path != path) return std::nullopt;
  return it->brotli;
}

std::vector<std::string_view> AssetTable::paths() const {
  std::vector<std::string_view> out;
  for (const AssetEntry& entry : sorted_) out.push_back(entry.path);
  return out;
}

std::optional<std::string> brotli_decompress(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out;
  auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  std::size_t available_in = compressed.size();
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    // Each call advances the input position and refills the buffer from its start, so a large file
    // arrives in pieces of at most 64 KiB.
    const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    // Bytes left over after the end of the stream count as damage too.
    if (result == BROTLI_DECODER_RESULT_SUCCESS)
      return available_in == 0 ? std::optional(out) : std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // an error, or input that ends before the stream does
  }
}

}  // namespace pelr::shell
