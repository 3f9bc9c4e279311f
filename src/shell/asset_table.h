#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelr::shell {

// One embedded front-end file: its served path (always beginning with "/") and
// the whole file as one Brotli stream.
struct AssetEntry {
  std::string_view path;
  std::string_view brotli;
};

// The immutable table of embedded files and the script hashes the policy needs.
// Lookup is by exact path, byte for byte (no case folding). The table only
// refers to the data it is given, which must outlive it (the embedded table is
// static). Immutable after construction: safe to share between threads.
class AssetTable {
 public:
  AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes);

  // The compressed bytes of `path`, if the table holds it.
  [[nodiscard]] std::optional<std::string_view> find(std::string_view path) const;

  // "'sha256-<base64>'" of every script file, for the policy of HTML documents.
  std::span<const std::string_view> script_hashes() const { return script_hashes_; }

  // Every served path, in byte order.
  std::vector<std::string_view> paths() const;

 private:
  std::vector<AssetEntry> sorted_;
  std::span<const std::string_view> script_hashes_;
};

// The table compiled into this executable: the built front end, or the small
// built-in page when the front end was not built.
const AssetTable& embedded_assets();

// Decompresses one Brotli stream. Empty when the stream is damaged or
// incomplete.
[[nodiscard]] std::optional<std::string> brotli_decompress(std::string_view compressed);

}  // namespace pelr::shell
