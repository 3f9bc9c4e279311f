/*
 * Archives made by the builder are read back through ZipArchive, and the tests check either the
 * content or the exact kind and message of the error. Nearly every test goes through read_all,
 * which opens the archive, finds the entry and reads it in small pieces, returning the first error
 * it meets. Damage is made in two ways: by changing bytes of a finished archive at known offsets,
 * or by giving an entry data, a checksum or a size that does not fit its content. The fixed
 * offsets rely on the builder's layout, with one-letter names, no extra fields and no archive
 * comment.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/zip/zip_archive.h"
#include "documents/zip/zip_error.h"
#include "zip_builder.h"

namespace pelr::documents::zip {
namespace {

using testing::build_zip;
using testing::ZipBuildEntry;

// The whole content of the named entry, or the error of opening or reading it.
Result<std::string> read_all(const std::string& archive_bytes, std::string_view name) {
  auto archive = ZipArchive::open(archive_bytes);
  if (!archive) return fail(archive.error());
  const ZipEntry* entry = archive->find(name);
  // A missing name is returned as a success with this marker, so a test expecting content fails on
  // the comparison and shows why.
  if (entry == nullptr) return std::string("<absent>");
  auto reader = archive->open_entry(*entry);
  if (!reader) return fail(reader.error());
  std::string content;
  char chunk[7];  // small on purpose: content crosses many read calls
  while (true) {
    auto n = reader->read(chunk);
    if (!n) return fail(n.error());
    // Zero bytes means the end of the entry. Reading up to here matters, because a failure can
    // surface as late as the last call.
    if (*n == 0) return content;
    content.append(chunk, *n);
  }
}

TEST(ZipReader, ReadsEveryMethodAndBothEndRecordForms) {
  std::string text = "The Seller shall deliver the Goods. The Seller shall deliver the Goods.";
  // Fields go by position: name, content, method, flags, data. Method 14 appears with and without
  // flag bit 1, since data without an end marker needs another way to tell where it stops.
  std::vector<ZipBuildEntry> entries = {
      {"stored.xml", text, 0},
      {"deflated.xml", text, 8},
      {"bzip2.xml", text, 12},
      {"lzma.xml", text, 14, 0x0002},
      {"lzma-without-end-marker.xml", text, 14},
      {"lzma-declaring-a-4-GiB-dictionary.xml", text, 14, 0x0002,
       testing::lzma_compress(text, true, 0xFFFFFFFF)},
      {"zstd.xml", text, 93},
      {"xz.xml", text, 95},
  };
  // Empty content is a case of its own for each method, because the compressed form may still hold
  // headers and end marks.
  for (std::uint16_t method : {0, 8, 12, 14, 93, 95}) {
    entries.push_back({fmt::format("empty-{}.xml", method), "", method});
  }
  for (bool zip64 : {false, true}) {
    std::string bytes = build_zip(entries, zip64);
    for (const ZipBuildEntry& entry : entries) {
      auto content = read_all(bytes, entry.name);
      // The streamed part is evaluated only when the assertion fails, which is when error() has
      // something to give.
      ASSERT_TRUE(content) << entry.name << ": " << content.error().message();
      EXPECT_EQ(*content, entry.content) << entry.name << (zip64 ? " (zip64)" : "");
    }
  }
}

TEST(ZipReader, FindsNamesExactly) {
  // The whole stored path must match, including its case and its folder.
  std::string bytes = build_zip({{"word/document.xml", "a"}});
  auto archive = ZipArchive::open(bytes);
  ASSERT_TRUE(archive);
  EXPECT_NE(archive->find("word/document.xml"), nullptr);
  EXPECT_EQ(archive->find("Word/document.xml"), nullptr);
  EXPECT_EQ(archive->find("document.xml"), nullptr);
  EXPECT_EQ(archive->entries().size(), 1u);
}

TEST(ZipReader, ArchiveFailures) {
  std::string good = build_zip({{"a", "x"}});
  std::string bad_directory = good;
  // The one central entry is 46 bytes plus a one-byte name, so it starts 47 bytes before the
  // 22-byte end record. This is the second byte of its signature.
  bad_directory[bad_directory.size() - 22 - 46] = 'X';  // central entry signature
  std::string multi_disk = good;
  // Byte 4 of the end record is the low byte of this disk's number; anything but zero suggests an
  // archive split over several disks.
  multi_disk[multi_disk.size() - 22 + 4] = 1;
  std::string too_many_entries = good;
  // Byte 10 starts the total entry count. Fifty entries need at least 50 * 46 = 2,300 bytes, and
  // the directory has 47.
  too_many_entries[too_many_entries.size() - 22 + 10] = 50;  // entries on record
  std::string zip64_lost = build_zip({{"a", "x"}}, true);
  // The 20-byte locator lies just before the end record and holds the offset at byte 8. Numbers
  // are little-endian, so byte 7 of that field is the highest, and the offset lands far beyond the
  // file.
  zip64_lost[zip64_lost.size() - 22 - 20 + 8 + 7] = 0x7F;  // locator: where the record lies
  struct Case {
    std::string name;
    std::string bytes;
    ZipErrorKind kind;
    std::string message;
  };
  // The truncated case keeps the last 30 bytes: the intact end record and 8 bytes of a directory
  // that it declares as 47 bytes long. The end record is therefore found, and the fault lies in
  // where it points.
  for (const auto& c : std::vector<Case>{
           {"empty", "", ZipErrorKind::kMalformed,
            "the file is not a valid zip archive (Could not find EOCD)"},
           {"old word file",
            std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, 'x'),
            ZipErrorKind::kMalformed, "the file is not a valid zip archive (Could not find EOCD)"},
           {"damaged directory", bad_directory, ZipErrorKind::kMalformed,
            "the file is not a valid zip archive (Invalid central directory entry)"},
           {"truncated", good.substr(good.size() - 30), ZipErrorKind::kMalformed,
            "the file is not a valid zip archive (Central directory lies outside the file)"},
           {"multi-disk", multi_disk, ZipErrorKind::kUnsupportedArchive,
            "unsupported archive (Multi-disk archives are not supported)"},
           {"more entries than the directory holds", too_many_entries, ZipErrorKind::kMalformed,
            "the file is not a valid zip archive (Entry count does not fit the central "
            "directory)"},
           {"ZIP64 record outside the file", zip64_lost, ZipErrorKind::kMalformed,
            "the file is not a valid zip archive (Invalid ZIP64 end of central directory)"},
       }) {
    auto archive = ZipArchive::open(c.bytes);
    ASSERT_FALSE(archive) << c.name;
    EXPECT_TRUE(archive.error().is(c.kind)) << c.name;
    EXPECT_EQ(archive.error().message(), c.message) << c.name;
  }
}

TEST(ZipReader, EntryFailures) {
  std::string text(5000, 'q');
  std::string deflated = testing::deflate_raw(text);
  std::string damaged = deflated;
  // XOR with a nonzero constant is sure to change the byte, whatever the compressor wrote there.
  damaged[2] = static_cast<char>(damaged[2] ^ 0x5A);
  damaged[3] = static_cast<char>(damaged[3] ^ 0xA5);
  struct Case {
    std::string name;
    ZipBuildEntry entry;
    ZipErrorKind kind;
    std::string message;
  };
  // The first case pairs the encryption flag with an unknown method and expects the password
  // error, so the flag has to be checked before the method. Cases with their own `data` keep the
  // checksum and size of the full text. Cutting the data also shortens the compressed size in the
  // headers, so it is the compressed stream that ends early and not the file.
  for (const auto& c : std::vector<Case>{
           {"encrypted (any method)",
            {"e", text, 99, 0x0001},
            ZipErrorKind::kUnsupportedArchive,
            "unsupported archive (Password required to decrypt file)"},
           {"encrypted deflate",
            {"e", text, 8, 0x0001},
            ZipErrorKind::kUnsupportedArchive,
            "unsupported archive (Password required to decrypt file)"},
           {"method 6",
            {"e", text, 6},
            ZipErrorKind::kUnsupportedMethod,
            "unsupported compression method (6)"},
           {"enhanced deflate",
            {"e", text, 9},
            ZipErrorKind::kUnsupportedMethod,
            "unsupported compression method (9)"},
           {"PPMd",
            {"e", text, 98},
            ZipErrorKind::kUnsupportedMethod,
            "unsupported compression method (98)"},
           {"local header",
            {.name = "e", .content = text, .damage_local_header = true},
            ZipErrorKind::kMalformed,
            "the file is not a valid zip archive (Invalid local file header)"},
           {"checksum",
            {.name = "e", .content = text, .crc = 1234},
            ZipErrorKind::kIo,
            "the checksum of the content does not match (CRC error)"},
           {"stored checksum",
            {.name = "e", .content = text, .method = 0, .crc = 1},
            ZipErrorKind::kIo,
            "the checksum of the content does not match (CRC error)"},
           {"damaged deflate",
            {.name = "e", .content = text, .data = damaged},
            ZipErrorKind::kIo,
            "the compressed data is damaged"},
           {"deflate cut short",
            {.name = "e", .content = text, .data = deflated.substr(0, 10)},
            ZipErrorKind::kIo,
            "the compressed data ends early"},
           {"zstd cut short",
            {.name = "e",
            .content = text,
            .method = 93,
            .data = testing::zstd_compress(text).substr(0, 8)},
            ZipErrorKind::kIo,
            "the compressed data ends early"},
           {"zstd garbage",
            {.name = "e", .content = text, .method = 93, .data = "not zstd at all"},
            ZipErrorKind::kIo,
            "Unknown frame descriptor"},
       }) {
    // The archive is a temporary that lives until read_all returns, which is enough because the
    // content comes back as a string of its own.
    auto content = read_all(build_zip({c.entry}), "e");
    ASSERT_FALSE(content) << c.name;
    EXPECT_TRUE(content.error().is(c.kind)) << c.name;
    EXPECT_EQ(content.error().message(), c.message) << c.name;
  }
}

// `data` with two bytes in its middle changed.
std::string damaged_in_the_middle(std::string data) {
  // Needs at least three bytes: with two, `at + 1` would fall past the last one.
  std::size_t at = data.size() / 2;
  data[at] = static_cast<char>(data[at] ^ 0x5A);
  data[at + 1] = static_cast<char>(data[at + 1] ^ 0xA5);
  return data;
}

// An XZ stream of `content` whose block declares the LZMA2 dictionary size
// coded as `dictionary` (30: 128 MiB).
std::string xz_with_dictionary(std::string_view content, char dictionary) {
  std::string xz = testing::xz_compress(content);
  // After the stream header (12 bytes) the block header: its size, its flags,
  // the LZMA2 filter (0x21) with 1 byte of properties, padding, its CRC-32.
  EXPECT_EQ(xz.substr(12, 4), std::string("\x02\x00\x21\x01", 4));
  xz[16] = dictionary;
  std::string crc;
  // The checksum covers the 8 header bytes before it and must be redone, or the decoder would
  // report damage before it looked at the dictionary size.
  testing::put32(crc, testing::crc_of(std::string_view(xz).substr(12, 8)));
  return xz.replace(20, 4, crc);
}

// The methods an archiver may choose besides deflate fail as deflate does:
// damaged data, data cut short and a wrong checksum are each an I/O failure
// with its own sentence.
TEST(ZipReader, ArchiverMethodFailures) {
  std::string text;
  // Numbered lines that differ keep the compressed data long enough to be damaged in the middle or
  // to lose 8 bytes and still have a start.
  for (int i = 1; i <= 400; ++i) text += fmt::format("{}. The Seller delivers lot {}.\n", i, i * 7);
  // The cases below cut and patch this by offset: version at bytes 0 and 1, size of the properties
  // at 2 and 3, packed settings at 4, dictionary size at 5 to 8, then the data.
  std::string lzma = testing::lzma_compress(text, true);
  std::string lzma_header = lzma.substr(0, 9);
  std::string xz_header = testing::xz_compress(text).substr(0, 12);
  struct Case {
    std::string name;
    ZipBuildEntry entry;
    std::string message;
  };
  // Cuts at 3 and 7 bytes fall inside the properties' size and inside the dictionary size. The
  // settings byte 0xE1 is 225, one above the largest valid value, (4 * 5 + 4) * 9 + 8 = 224. In
  // the case holding more than declared, the declared size is that of `text` while the data
  // unpacks to twice as much.
  std::vector<Case> cases = {
      {"LZMA header cut short",
       {.name = "e", .content = text, .method = 14, .flags = 2, .data = lzma.substr(0, 3)},
       "the compressed data ends early"},
      {"LZMA properties cut short",
       {.name = "e", .content = text, .method = 14, .flags = 2, .data = lzma.substr(0, 7)},
       "the compressed data ends early"},
      {"LZMA properties of another size",
       {.name = "e",
        .content = text,
        .method = 14,
        .flags = 2,
        .data = lzma.substr(0, 2) + std::string("\x06\0", 2) + lzma.substr(4)},
       "the compressed data is damaged"},
      {"LZMA properties out of range",
       {.name = "e",
        .content = text,
        .method = 14,
        .flags = 2,
        .data = lzma.substr(0, 4) + "\xE1" + lzma.substr(5)},
       "the compressed data is damaged"},
      {"LZMA without the end marker its flag promises",
       {.name = "e",
        .content = text,
        .method = 14,
        .flags = 2,
        .data = testing::lzma_compress(text, false)},
       "the compressed data ends early"},
      {"LZMA without end marker holding more than declared",
       {.name = "e",
        .content = text,
        .method = 14,
        .data = testing::lzma_compress(text + text, false)},
       "the compressed data is damaged"},
      {"XZ header only",
       {.name = "e", .content = text, .method = 95, .data = xz_header},
       "the compressed data ends early"},
      {"not XZ",
       {.name = "e", .content = text, .method = 95, .data = text},
       "the compressed data is damaged"},
      {"XZ asking for a 128 MiB dictionary",
       {.name = "e", .content = text, .method = 95, .data = xz_with_dictionary(text, 30)},
       "the compressed data asks for more memory than a document part may use"},
  };
  for (std::uint16_t method : {12, 14, 95}) {
    // Flag bit 1 asks the builder for an end marker, which has a meaning for LZMA alone.
    std::uint16_t flags = method == 14 ? 2 : 0;
    std::string data = build_zip({{"e", text, method, flags}});
    auto archive = ZipArchive::open(data);
    ASSERT_TRUE(archive);
    const ZipEntry& entry = archive->entries().front();
    // The entry is the first in the file, so its data follows the 30-byte local header and the
    // one-byte name, at offset 31.
    std::string stored = data.substr(30 + 1, entry.compressed_size);
    // These two cases put the altered bytes back through `data`, so the headers still carry the
    // checksum and size of the intact text.
    cases.push_back({fmt::format("method {} damaged", method),
                     {"e", text, method, flags, damaged_in_the_middle(stored)},
                     "the compressed data is damaged"});
    cases.push_back({fmt::format("method {} cut short", method),
                     {"e", text, method, flags, stored.substr(0, stored.size() - 8)},
                     "the compressed data ends early"});
    cases.push_back({fmt::format("method {} checksum", method),
                     {.name = "e", .content = text, .method = method, .flags = flags, .crc = 77},
                     "the checksum of the content does not match (CRC error)"});
  }
  for (const auto& c : cases) {
    auto content = read_all(build_zip({c.entry}), "e");
    ASSERT_FALSE(content) << c.name;
    EXPECT_TRUE(content.error().is(ZipErrorKind::kIo)) << c.name;
    EXPECT_EQ(content.error().message(), c.message) << c.name;
  }
}

// Deflate data marks its own end, so the reader can go on past the declared size. LZMA without an
// end marker differs: in the test above, output beyond the declared size counts as damage.
TEST(ZipReader, DeclaredSizesAreNotTrusted) {
  std::string text(100000, 'z');
  // Declares 10 bytes; all 100,000 come out and the checksum holds.
  auto content = read_all(build_zip({{.name = "e", .content = text, .declared_size = 10}}), "e");
  ASSERT_TRUE(content);
  // Comparing lengths keeps a failure from printing 100,000 characters.
  EXPECT_EQ(content->size(), text.size());
}

}  // namespace
}  // namespace pelr::documents::zip
