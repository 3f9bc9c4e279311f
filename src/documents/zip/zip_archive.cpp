/*
 * Finds and reads the directory of a ZIP archive held in memory, then locates the stored bytes of
 * single entries. Opening runs from the end of the bytes backwards: the end record gives the place
 * of the central directory, a ZIP64 record may replace it, and the directory is then parsed into
 * entries. Opening an entry follows its offset to the local header and hands the data behind it to
 * a ZipEntryReader. Fields does no bounds checks, so each read through it comes after a size
 * check.
 */
#include "documents/zip/zip_archive.h"

#include <optional>

#include "documents/zip/zip_error.h"

namespace pelr::documents::zip {

namespace {

constexpr std::uint32_t kEocdSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EocdSignature = 0x06064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEocdSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EocdSize = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
// The comment length is a 16-bit field, which bounds how far the end record can lie from the end
// of the bytes.
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kEncryptedFlag = 0x0001;

// Little-endian fields of a record that is known to lie inside the bytes.
class Fields {
 public:
  Fields(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}
  std::uint16_t u16(std::size_t offset) const { return static_cast<std::uint16_t>(get(offset, 2)); }
  std::uint32_t u32(std::size_t offset) const { return static_cast<std::uint32_t>(get(offset, 4)); }
  std::uint64_t u64(std::size_t offset) const { return get(offset, 8); }

 private:
  // Goes from the highest byte down, so the bytes 50 4B 03 04 give 0x04034B50. The cast to
  // unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher bits.
  std::uint64_t get(std::size_t offset, int width) const {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(bytes_[at_ + offset + i]);
    }
    return value;
  }
  std::string_view bytes_;
  std::size_t at_;
};

// Subtracts instead of adding, because at + size could overflow with 64-bit values taken from the
// file. The first test keeps the subtraction from wrapping.
bool fits(std::string_view bytes, std::uint64_t at, std::uint64_t size) {
  return at <= bytes.size() && size <= bytes.size() - at;
}

struct Directory {
  std::uint64_t entry_count = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// The end-of-central-directory record nearest the end of the bytes.
std::optional<std::size_t> find_eocd(std::string_view bytes) {
  if (bytes.size() < kEocdSize) return std::nullopt;
  std::size_t last = bytes.size() - kEocdSize;
  // For 100,000 bytes, last is 99,978 and first is 34,443; in a small file the search reaches down
  // to 0.
  std::size_t first = last > kMaxComment ? last - kMaxComment : 0;
  // The comparison comes before the decrement, so the body sees last down to first, both included,
  // even when first is 0.
  for (std::size_t at = last + 1; at-- > first;) {
    if (Fields(bytes, at).u32(0) == kEocdSignature) return at;
  }
  return std::nullopt;
}

Result<Directory> read_directory_location(std::string_view bytes, std::size_t eocd) {
  Fields record(bytes, eocd);
  // The number of this disk and of the disk where the directory starts; both are 0 in an archive
  // of one piece.
  if (record.u16(4) != 0 || record.u16(6) != 0) {
    return fail(zip_unsupported_archive("Multi-disk archives are not supported"));
  }
  Directory directory{record.u16(10), record.u32(12), record.u32(16)};
  // Writers that need 64-bit fields (and some that do not) add a ZIP64 record,
  // found through the locator just before the classic one.
  if (eocd >= kZip64LocatorSize &&
      Fields(bytes, eocd - kZip64LocatorSize).u32(0) == kZip64LocatorSignature) {
    // The locator holds the absolute position of the ZIP64 record, which comes from the file and
    // is checked before use.
    std::uint64_t at = Fields(bytes, eocd - kZip64LocatorSize).u64(8);
    if (!fits(bytes, at, kZip64EocdSize) || Fields(bytes, at).u32(0) != kZip64EocdSignature) {
      return fail(zip_malformed("Invalid ZIP64 end of central directory"));
    }
    Fields zip64(bytes, at);
    if (zip64.u32(16) != 0 || zip64.u32(20) != 0) {
      return fail(zip_unsupported_archive("Multi-disk archives are not supported"));
    }
    // All three values are taken from the ZIP64 record, whether or not the classic fields were at
    // their limits.
    directory = Directory{zip64.u64(32), zip64.u64(40), zip64.u64(48)};
  }
  // read_entries relies on this check when it cuts the directory out of the bytes.
  if (!fits(bytes, directory.offset, directory.size)) {
    return fail(zip_malformed("Central directory lies outside the file"));
  }
  // An entry takes at least 46 bytes, so a directory of 4,600 bytes holds at most 100. This bounds
  // the count before read_entries reserves memory for it.
  if (directory.entry_count > directory.size / kCentralSize) {
    return fail(zip_malformed("Entry count does not fit the central directory"));
  }
  return directory;
}

// Replaces the 32-bit fields that say "see the ZIP64 extra field" by its values.
void apply_zip64_extra(std::string_view extra, ZipEntry& entry) {
  // Each extra record is a 2-byte id, a 2-byte size and the data. A record that runs past the end
  // stops the walk without an error, and the entry keeps its 32-bit values.
  while (extra.size() >= 4) {
    Fields header(extra, 0);
    std::uint16_t id = header.u16(0);
    std::size_t size = header.u16(2);
    if (size > extra.size() - 4) return;
    std::string_view data = extra.substr(4, size);
    extra.remove_prefix(4 + size);
    if (id != kZip64ExtraId) continue;
    // The record holds values only for the fields set to 0xFFFFFFFF, in the order of this list, so
    // the position moves on only for those. When just the offset is marked, its value is the first
    // 8 bytes.
    std::size_t at = 0;
    for (std::uint64_t* field :
         {&entry.uncompressed_size, &entry.compressed_size, &entry.local_header_offset}) {
      if (*field != 0xFFFFFFFF) continue;
      if (at + 8 > data.size()) return;
      *field = Fields(data, at).u64(0);
      at += 8;
    }
    return;
  }
}

Result<std::vector<ZipEntry>> read_entries(std::string_view bytes, const Directory& directory) {
  std::string_view central = bytes.substr(directory.offset, directory.size);
  std::vector<ZipEntry> entries;
  entries.reserve(directory.entry_count);
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < directory.entry_count; ++i) {
    if (!fits(central, at, kCentralSize) || Fields(central, at).u32(0) != kCentralSignature) {
      return fail(zip_malformed("Invalid central directory entry"));
    }
    Fields record(central, at);
    std::size_t name_size = record.u16(28);
    std::size_t extra_size = record.u16(30);
    std::size_t comment_size = record.u16(32);
    std::size_t total = kCentralSize + name_size + extra_size + comment_size;
    // The fixed part was checked above; this covers the three variable parts too, so the substr
    // calls below stay inside the directory.
    if (!fits(central, at, total)) return fail(zip_malformed("Invalid central directory entry"));
    ZipEntry entry;
    entry.flags = record.u16(8);
    entry.method = record.u16(10);
    entry.crc32 = record.u32(16);
    entry.compressed_size = record.u32(20);
    entry.uncompressed_size = record.u32(24);
    entry.local_header_offset = record.u32(42);
    entry.name = std::string(central.substr(at + kCentralSize, name_size));
    apply_zip64_extra(central.substr(at + kCentralSize + name_size, extra_size), entry);
    entries.push_back(std::move(entry));
    at += total;
  }
  return entries;
}

}  // namespace

Result<ZipArchive> ZipArchive::open(std::string_view bytes) {
  std::optional<std::size_t> eocd = find_eocd(bytes);
  if (!eocd) return fail(zip_malformed("Could not find EOCD"));
  auto directory = read_directory_location(bytes, *eocd);
  if (!directory) return fail(directory.error());
  auto entries = read_entries(bytes, *directory);
  if (!entries) return fail(entries.error());
  return ZipArchive(bytes, std::move(*entries));
}

// The pointer leads into entries_, so it must not be used after the archive is gone.
const ZipEntry* ZipArchive::find(std::string_view name) const {
  for (const ZipEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

Result<ZipEntryReader> ZipArchive::open_entry(const ZipEntry& entry) const {
  if (entry.flags & kEncryptedFlag) {
    return fail(zip_unsupported_archive("Password required to decrypt file"));
  }
  std::uint64_t at = entry.local_header_offset;
  if (!fits(bytes_, at, kLocalSize) || Fields(bytes_, at).u32(0) != kLocalSignature) {
    return fail(zip_malformed("Invalid local file header"));
  }
  Fields local(bytes_, at);
  // The name and extra lengths come from the local header, since its extra field may differ in
  // length from the central one. The sum cannot overflow, as the offset is already known to lie
  // inside the bytes.
  std::uint64_t data_at = at + kLocalSize + local.u16(26) + local.u16(28);
  if (data_at > bytes_.size()) return fail(zip_malformed("Invalid local file header"));
  // Data cut short by the end of the file reads as data that ends early.
  std::string_view data = bytes_.substr(data_at);
  if (entry.compressed_size < data.size()) data = data.substr(0, entry.compressed_size);
  return ZipEntryReader::start(entry, data);
}

}  // namespace pelr::documents::zip
