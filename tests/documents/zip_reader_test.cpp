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
  if (entry == nullptr) return std::string("<absent>");
  auto reader = archive->open_entry(*entry);
  if (!reader) return fail(reader.error());
  std::string content;
  char chunk[7];  // small on purpose: content crosses many read calls
  while (true) {
    auto n = reader->read(chunk);
    if (!n) return fail(n.error());
    if (*n == 0) return content;
    content.append(chunk, *n);
  }
}

TEST(ZipReader, ReadsEveryMethodAndBothEndRecordForms) {
  std::string text = "The Seller shall deliver the Goods. The Seller shall deliver the Goods.";
  for (bool zip64 : {false, true}) {
    std::string bytes = build_zip({{"stored.xml", text, 0},
                                   {"deflated.xml", text, 8},
                                   {"zstd.xml", text, 93},
                                   {"empty.xml", "", 8}},
                                  zip64);
    for (std::string_view name : {"stored.xml", "deflated.xml", "zstd.xml"}) {
      auto content = read_all(bytes, name);
      ASSERT_TRUE(content) << name << ": " << content.error().message();
      EXPECT_EQ(*content, text) << name << (zip64 ? " (zip64)" : "");
    }
    EXPECT_EQ(read_all(bytes, "empty.xml").value(), "");
  }
}

TEST(ZipReader, FindsNamesExactly) {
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
  bad_directory[bad_directory.size() - 22 - 46] = 'X';  // central entry signature
  std::string multi_disk = good;
  multi_disk[multi_disk.size() - 22 + 4] = 1;
  std::string too_many_entries = good;
  too_many_entries[too_many_entries.size() - 22 + 10] = 50;  // entries on record
  std::string zip64_lost = build_zip({{"a", "x"}}, true);
  zip64_lost[zip64_lost.size() - 22 - 20 + 8 + 7] = 0x7F;  // locator: where the record lies
  struct Case {
    std::string name;
    std::string bytes;
    ZipErrorKind kind;
    std::string message;
  };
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
  damaged[2] = static_cast<char>(damaged[2] ^ 0x5A);
  damaged[3] = static_cast<char>(damaged[3] ^ 0xA5);
  struct Case {
    std::string name;
    ZipBuildEntry entry;
    ZipErrorKind kind;
    std::string message;
  };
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
           {"bzip2",
            {"e", text, 12},
            ZipErrorKind::kUnsupportedMethod,
            "unsupported compression method (12)"},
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
    auto content = read_all(build_zip({c.entry}), "e");
    ASSERT_FALSE(content) << c.name;
    EXPECT_TRUE(content.error().is(c.kind)) << c.name;
    EXPECT_EQ(content.error().message(), c.message) << c.name;
  }
}

TEST(ZipReader, DeclaredSizesAreNotTrusted) {
  std::string text(100000, 'z');
  // Declares 10 bytes; all 100,000 come out and the checksum holds.
  auto content = read_all(build_zip({{.name = "e", .content = text, .declared_size = 10}}), "e");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->size(), text.size());
}

}  // namespace
}  // namespace pelr::documents::zip
