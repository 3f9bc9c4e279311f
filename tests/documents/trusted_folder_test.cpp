#include "documents/folder/trusted_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "base/scratch_dir.h"

namespace pelr::documents {
namespace {

namespace fs = std::filesystem;

// 2024-05-06T07:08:09.5Z
constexpr std::int64_t kStampSeconds = 1'714'979'289;
constexpr long kStampNanos = 500'000'000;

// Ends the whole test program (SIGALRM) if the scope is not left within
// `seconds`: an open that blocks on the FIFO would otherwise hang the run.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void stamp(const fs::path& path) {
  timespec times[2] = {{kStampSeconds, kStampNanos}, {kStampSeconds, kStampNanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// scratch/
//   outside.pdf
//   folder/                    the trusted folder
//     a.pdf  REPORT.PDF  deal.final.docx  model.XLSX  .pdf  notes  draft.  scan.pdf.bak
//     sub/inner.pdf  sub/up -> ../a.pdf  sub/deeper/far.pdf
//     alias.pdf -> a.pdf        inner-alias.docx -> sub/inner.pdf
//     link-out -> ../outside.pdf   link-abs -> /<scratch>/folder/a.pdf (inside, but absolute)
//     link-dir -> sub   broken -> missing   loop -> loop   fifo   bad\xff.pdf
class TrustedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path root = folder();
    fs::create_directories(root / "sub" / "deeper");
    write_file(scratch_.path() / "outside.pdf", "secret");
    write_file(root / "a.pdf", "%PDF-a");
    stamp(root / "a.pdf");
    for (const char* name : {"REPORT.PDF", "deal.final.docx", "model.XLSX", ".pdf", "notes",
                             "draft.", "scan.pdf.bak"}) {
      write_file(root / name, name);
    }
    write_file(root / "sub" / "inner.pdf", "%PDF-inner");
    write_file(root / "sub" / "deeper" / "far.pdf", "%PDF-far");
    fs::create_symlink("../a.pdf", root / "sub" / "up");
    fs::create_symlink("a.pdf", root / "alias.pdf");
    fs::create_symlink("sub/inner.pdf", root / "inner-alias.docx");
    fs::create_symlink("../outside.pdf", root / "link-out");
    fs::create_symlink(root / "a.pdf", root / "link-abs");
    fs::create_symlink("sub", root / "link-dir");
    fs::create_symlink("missing", root / "broken");
    fs::create_symlink("loop", root / "loop");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    write_file(root / "bad\xff.pdf", "not listed");
  }

  fs::path folder() const { return scratch_.path() / "folder"; }

  TrustedFolder open() const {
    auto opened = open_trusted_folder(folder().string());
    EXPECT_TRUE(opened.has_value()) << opened.error().message();
    return std::move(*opened);
  }

  pelr::testing::ScratchDir scratch_;
};

TEST(FileKindOfName, ExtensionRule) {
  struct Case {
    const char* name;
    FileKind kind;
  };
  for (const Case& c : std::vector<Case>{{"REPORT.PDF", FileKind::kPdf},
                                         {"a.b.PDF", FileKind::kPdf},
                                         {"..pdf", FileKind::kPdf},
                                         {"deal.final.docx", FileKind::kDocx},
                                         {"model.XLSX", FileKind::kXlsx},
                                         {".pdf", FileKind::kOther},
                                         {"notes", FileKind::kOther},
                                         {"draft.", FileKind::kOther},
                                         {"scan.pdf.bak", FileKind::kOther},
                                         {"x.pdfx", FileKind::kOther},
                                         {"x.PDF\xc5\xbf", FileKind::kOther}}) {
    EXPECT_EQ(file_kind_of_name(c.name), c.kind) << c.name;
  }
}

TEST(FileEntryJson, KeysInOrder) {
  FileEntry entry{"deal.docx", 1234, UtcTime::from_unix(kStampSeconds, kStampNanos),
                  FileKind::kDocx};
  EXPECT_EQ(json::write(entry),
            R"({"name":"deal.docx","sizeBytes":1234,"modifiedAt":"2024-05-06T07:08:09.500Z",)"
            R"("kind":"docx"})");
}

// The escape table, run through the kernel's resolver and through our own walk.
TEST_F(TrustedFolderTest, ReadsOnlyRegularFilesBeneathTheFolder) {
  struct Case {
    std::string name;
    const char* content;  // null: refused
  };
  const std::string absolute_inside = (folder() / "a.pdf").string();
  const std::string absolute_outside = (scratch_.path() / "outside.pdf").string();
  const std::vector<Case> cases{
      {"a.pdf", "%PDF-a"},
      {"./a.pdf", "%PDF-a"},
      {"sub/inner.pdf", "%PDF-inner"},
      {"sub//deeper/./far.pdf", "%PDF-far"},
      {"sub/../a.pdf", "%PDF-a"},
      {"sub/deeper/../../a.pdf", "%PDF-a"},
      {"alias.pdf", "%PDF-a"},  // link in, to a file in the folder
      {"inner-alias.docx", "%PDF-inner"},
      {"sub/up", "%PDF-a"},  // a link inside that climbs but stays in
      {"link-dir/inner.pdf", "%PDF-inner"},
      {"../outside.pdf", nullptr},  // climbs out
      {"sub/../../outside.pdf", nullptr},
      {"../folder/a.pdf", nullptr},  // out and back in is still a climb out
      {absolute_outside, nullptr},   // absolute
      {absolute_inside, nullptr},
      {"link-out", nullptr},  // link out
      {"link-abs", nullptr},  // absolute link, even one pointing inside
      {"sub", nullptr},       // not regular
      {"link-dir", nullptr},
      {".", nullptr},
      {"sub/..", nullptr},
      {"a.pdf/", nullptr},
      {"fifo", nullptr},  // must not block
      {"missing.pdf", nullptr},
      {"broken", nullptr},
      {"loop", nullptr},
      {"", nullptr},
      {std::string("a.pdf\0.txt", 10), nullptr},  // would open a.pdf if cut at the NUL
  };
  TrustedFolder opened = open();
  Watchdog watchdog(30);
  for (BeneathResolver resolver : {BeneathResolver::kKernel, BeneathResolver::kWalk}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (resolver == BeneathResolver::kWalk ? " (walk)" : " (kernel)"));
      auto file = open_trusted_file(opened, c.name, resolver);
      if (c.content == nullptr) {
        ASSERT_FALSE(file.has_value());
        EXPECT_TRUE(file.error().is(TrustedFolderError::kOutsideOrUnreadable));
        EXPECT_EQ(file.error().message(),
                  "`" + c.name + "` is outside the trusted folder, or is not a readable file");
        continue;
      }
      ASSERT_TRUE(file.has_value()) << file.error().message();
      auto bytes = file->read(1024);
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(*bytes, c.content);
    }
  }
}

TEST_F(TrustedFolderTest, RefusesLongLinkChains) {
  for (int i = 0; i < 41; ++i) {
    fs::create_symlink(i == 40 ? std::string("a.pdf") : "chain" + std::to_string(i + 1),
                       folder() / ("chain" + std::to_string(i)));
  }
  TrustedFolder opened = open();
  // 40 links are followed, 41 are not.
  for (BeneathResolver resolver : {BeneathResolver::kKernel, BeneathResolver::kWalk}) {
    EXPECT_TRUE(open_trusted_file(opened, "chain1", resolver).has_value());
    EXPECT_FALSE(open_trusted_file(opened, "chain0", resolver).has_value());
  }
}

TEST_F(TrustedFolderTest, ReadStopsOneBytePastTheLimit) {
  write_file(folder() / "ten.pdf", "0123456789");
  TrustedFolder opened = open();
  auto file = open_trusted_file(opened, "ten.pdf");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->size_bytes(), 10u);
  EXPECT_EQ(*file->read(4), "01234");
  EXPECT_EQ(*file->read(10), "0123456789");
  EXPECT_EQ(*file->read(UINT64_MAX), "0123456789");
  EXPECT_EQ(*read_trusted_file(opened, "ten.pdf", 9), "0123456789");
  EXPECT_FALSE(read_trusted_file(opened, "../outside.pdf", 100).has_value());
}

TEST_F(TrustedFolderTest, ListsRegularFilesOnly) {
  TrustedFolder opened = open();
  Watchdog watchdog(30);
  auto listed = list_trusted_folder(opened);
  ASSERT_TRUE(listed.has_value()) << listed.error().message();
  std::vector<FileEntry> entries = *listed;
  std::sort(entries.begin(), entries.end(),
            [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
  std::vector<std::pair<std::string, FileKind>> seen;
  for (const FileEntry& e : entries) seen.emplace_back(e.name, e.kind);
  // Not listed: sub, link-dir (folders), link-out, link-abs (lead out),
  // broken, loop, fifo, and the name that is not UTF-8.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, FileKind>>{
                      {".pdf", FileKind::kOther},
                      {"REPORT.PDF", FileKind::kPdf},
                      {"a.pdf", FileKind::kPdf},
                      {"alias.pdf", FileKind::kPdf},
                      {"deal.final.docx", FileKind::kDocx},
                      {"draft.", FileKind::kOther},
                      {"inner-alias.docx", FileKind::kDocx},
                      {"model.XLSX", FileKind::kXlsx},
                      {"notes", FileKind::kOther},
                      {"scan.pdf.bak", FileKind::kOther},
                  }));
  auto find = [&](const std::string& name) {
    return *std::find_if(entries.begin(), entries.end(),
                         [&](const FileEntry& e) { return e.name == name; });
  };
  const UtcTime stamped = UtcTime::from_unix(kStampSeconds, kStampNanos);
  EXPECT_EQ(find("a.pdf").size_bytes, 6u);
  EXPECT_EQ(find("a.pdf").modified_at, stamped);
  // A link is listed under its own name with its target's size and time.
  EXPECT_EQ(find("alias.pdf").size_bytes, 6u);
  EXPECT_EQ(find("alias.pdf").modified_at, stamped);
  EXPECT_EQ(find("inner-alias.docx").size_bytes, 10u);
}

// Attaching one file looks up its name alone: it must find exactly the entry
// the listing gives under that name, and nothing the listing leaves out.
TEST_F(TrustedFolderTest, FindingOneNameGivesTheListedEntry) {
  TrustedFolder opened = open();
  Watchdog watchdog(30);
  auto listed = list_trusted_folder(opened);
  ASSERT_TRUE(listed.has_value()) << listed.error().message();
  std::size_t found_count = 0;
  const std::string whole_path = folder().string();
  for (const char* name : {"a.pdf",
                           "REPORT.PDF",
                           "deal.final.docx",
                           "model.XLSX",
                           ".pdf",
                           "notes",
                           "draft.",
                           "scan.pdf.bak",
                           "alias.pdf",
                           "inner-alias.docx",
                           "A.PDF",
                           "report.pdf",
                           "sub",
                           "sub/inner.pdf",
                           "./a.pdf",
                           "a.pdf/",
                           "../outside.pdf",
                           "outside.pdf",
                           "link-out",
                           "link-abs",
                           "link-dir",
                           "broken",
                           "loop",
                           "fifo",
                           "bad\xff.pdf",
                           "",
                           ".",
                           "..",
                           "missing",
                           whole_path.c_str()}) {
    std::optional<FileEntry> expected;
    for (const FileEntry& entry : *listed) {
      if (entry.name == name) expected = entry;
    }
    auto found = find_trusted_entry(opened, name);
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_EQ(*found, expected) << name;
    found_count += found->has_value();
  }
  EXPECT_EQ(found_count, listed->size());
}

// The directory keeps its names in an order of its own (a hash on ext4); the
// listing comes out by name, case ignored, then byte order between names that
// differ only in case. The folder is filled in the reverse of that order.
TEST(TrustedFolderOrder, ListsInNameOrder) {
  const std::vector<std::string> in_name_order = {
      "10.pdf",           // digits before letters; no number reading: 10 before 9
      "9.pdf",            //
      "AB.pdf",           // as upper case: "B" (0x42) before "_" (0x5F)
      "a_b.pdf",          //
      "Beta.docx",        // equal but for case: byte order, upper case first
      "beta.docx",        //
      "memo-00640.pdf",   // case ignored in between
      "MEMO-01030.pdf",   //
      "memo-02242.pdf",   //
      "zulu.pdf",         //
      "\u00C9clair.pdf",  // after every ASCII letter, beside "\u00E9clair"
      "\u00E9clair.pdf",  //
      "\u00DF.pdf",       // sharp s has no one-character upper case: itself
      "\u03C9mega.pdf",   // sorts as "\u03A9mega"
  };
  pelr::testing::ScratchDir scratch;
  for (auto name = in_name_order.rbegin(); name != in_name_order.rend(); ++name) {
    write_file(scratch.path() / *name, *name);
  }
  auto opened = open_trusted_folder(scratch.path().string());
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  auto listed = list_trusted_folder(*opened);
  ASSERT_TRUE(listed.has_value()) << listed.error().message();
  std::vector<std::string> names;
  for (const FileEntry& entry : *listed) names.push_back(entry.name);
  EXPECT_EQ(names, in_name_order);
}

TEST_F(TrustedFolderTest, EmptyFolderListsNothing) {
  fs::create_directory(scratch_.path() / "empty");
  auto empty = open_trusted_folder((scratch_.path() / "empty").string());
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(list_trusted_folder(*empty)->empty());
}

TEST_F(TrustedFolderTest, OpeningChecksThePath) {
  struct Case {
    std::string path;
    std::string error;  // empty: opens
  };
  const std::string base = folder().string();
  Watchdog watchdog(30);
  for (const Case& c : std::vector<Case>{
           {base, ""},
           {base + "/", ""},
           {(folder() / "link-dir").string(), ""},  // a link to a folder is the folder
           {base + "/missing", "the trusted folder could not be opened: No such file or directory"},
           {"", "the trusted folder could not be opened: No such file or directory"},
           {base + "/a.pdf", "the trusted folder could not be opened: Not a directory"},
           {base + "/fifo", "the trusted folder could not be opened: Not a directory"},
           {base + "/bad\xff",
            "the trusted folder could not be opened: the folder's path is not "
            "valid UTF-8"},
           {base + std::string("\0/sub", 5),
            "the trusted folder could not be opened: the folder's path holds a NUL character"},
       }) {
    SCOPED_TRACE(c.path);
    auto opened = open_trusted_folder(c.path);
    if (c.error.empty()) {
      ASSERT_TRUE(opened.has_value()) << opened.error().message();
      EXPECT_EQ(opened->root(), c.path);  // byte for byte, trailing slash kept
    } else {
      ASSERT_FALSE(opened.has_value());
      EXPECT_TRUE(opened.error().is(TrustedFolderError::kOpenFailed));
      EXPECT_EQ(opened.error().message(), c.error);
    }
  }
}

}  // namespace
}  // namespace pelr::documents
