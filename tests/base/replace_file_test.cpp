#include "base/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/scratch_dir.h"

namespace pelr::base {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t permissions(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(ReplaceFile, ReplacesTheWholeFileAndLeavesNothingBeside) {
  testing::ScratchDir dir;
  const fs::path target = dir.path() / "export.csv";
  ASSERT_TRUE(replace_file(target, "a much longer first version\n", 0666));
  ASSERT_TRUE(replace_file(target, "short\n", 0666));
  EXPECT_EQ(read(target), "short\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"export.csv"});
}

TEST(ReplaceFile, ExactModeIgnoresTheUmask) {
  testing::ScratchDir dir;
  const mode_t previous = ::umask(077);
  const fs::path exact = dir.path() / "pellarion";
  const fs::path plain = dir.path() / "export.docx";
  write(exact, "old");
  ::chmod(exact.c_str(), 0700);
  const bool written = replace_file(exact, "#!", 0755, true) && replace_file(plain, "x", 0666);
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(permissions(exact), 0755u);
  EXPECT_EQ(permissions(plain), 0600u);
}

TEST(ReplaceFile, AFailureNamesItsStepAndKeepsTheOldFile) {
  testing::ScratchDir dir;
  auto missing = replace_file(dir.path() / "no such folder" / "out.csv", "x", 0666);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().step, ReplaceFileFailure::Step::kCreate);
  EXPECT_EQ(missing.error().reason(), "No such file or directory");

  // A folder where the file should be: the rename fails, the folder stays
  // and no temporary file is left behind.
  const fs::path occupied = dir.path() / "taken";
  fs::create_directories(occupied / "inside");
  auto renamed = replace_file(occupied, "x", 0666);
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().step, ReplaceFileFailure::Step::kRename);
  EXPECT_TRUE(fs::is_directory(occupied / "inside"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"taken"});
}

using Replace = std::function<std::expected<void, ReplaceFileFailure>(
    const fs::path&, std::string_view, mode_t, bool)>;

// Every kind of target, through the unnamed temporary and through the named
// one the function falls back to: each ends as a write in place would,
// except that the new content arrives whole.
TEST(ReplaceFile, TargetsEndAsAWriteInPlaceWouldLeaveThem) {
  struct Way {
    std::string name;
    Replace replace;
  };
  for (const Way& way :
       {Way{"unnamed", replace_file}, Way{"named", replace_file_through_named_temporary}}) {
    struct Case {
      std::string name;
      // Makes the target in `dir`; returns the path to write.
      std::function<fs::path(const fs::path& dir)> make;
      // Checks `dir` after the write (which succeeded unless `refusal` is set).
      std::function<void(const fs::path& dir)> check;
      std::string refusal = "";
    };
    const std::string long_name(255, 'n');
    for (const Case& c : std::vector<Case>{
             {"an existing 0600 file keeps its bits",
              [](const fs::path& dir) {
                write(dir / "secret.docx", "old");
                ::chmod((dir / "secret.docx").c_str(), 0600);
                return dir / "secret.docx";
              },
              [](const fs::path& dir) {
                EXPECT_EQ(read(dir / "secret.docx"), "new");
                EXPECT_EQ(permissions(dir / "secret.docx"), 0600u);
              }},
             {"a link is followed, through a chain, and stays",
              [](const fs::path& dir) {
                fs::create_directories(dir / "real");
                write(dir / "real" / "file.csv", "old");
                fs::create_symlink("real/file.csv", dir / "middle");
                fs::create_symlink(dir / "middle", dir / "link.csv");
                return dir / "link.csv";
              },
              [](const fs::path& dir) {
                EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
                EXPECT_TRUE(fs::is_symlink(dir / "middle"));
                EXPECT_EQ(read(dir / "real" / "file.csv"), "new");
                EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"file.csv"});
              }},
             {"a dangling link gets the file it names",
              [](const fs::path& dir) {
                fs::create_symlink("named.xlsx", dir / "dangling.xlsx");
                return dir / "dangling.xlsx";
              },
              [](const fs::path& dir) {
                EXPECT_TRUE(fs::is_symlink(dir / "dangling.xlsx"));
                EXPECT_EQ(read(dir / "named.xlsx"), "new");
              }},
             {"a link into a missing folder fails",
              [](const fs::path& dir) {
                fs::create_symlink("gone/named.xlsx", dir / "nowhere.xlsx");
                return dir / "nowhere.xlsx";
              },
              [](const fs::path& dir) {
                EXPECT_EQ(names_in(dir), std::vector<std::string>{"nowhere.xlsx"});
              },
              "No such file or directory"},
             {"a hard link is replaced at this name only",
              [](const fs::path& dir) {
                write(dir / "first.csv", "old");
                fs::create_hard_link(dir / "first.csv", dir / "second.csv");
                return dir / "second.csv";
              },
              [](const fs::path& dir) {
                EXPECT_EQ(read(dir / "second.csv"), "new");
                EXPECT_EQ(read(dir / "first.csv"), "old");
              }},
             {"a name of 255 bytes",
              [&](const fs::path& dir) {
                write(dir / long_name, "old");
                return dir / long_name;
              },
              [&](const fs::path& dir) {
                EXPECT_EQ(read(dir / long_name), "new");
                EXPECT_EQ(names_in(dir), std::vector<std::string>{long_name});
              }},
             {"a path holding NUL",
              [](const fs::path& dir) {
                return fs::path((dir / "n").string() + std::string(1, '\0') + "ul.out");
              },
              [](const fs::path& dir) { EXPECT_TRUE(names_in(dir).empty()); },
              "the path holds a NUL character"},
             {"a relative path", [](const fs::path&) { return fs::path("relative.csv"); },
              [](const fs::path& dir) {
                EXPECT_TRUE(names_in(dir).empty());
                EXPECT_FALSE(fs::exists("relative.csv"));
              },
              "the path is not absolute"},
             {"a folder",
              [](const fs::path& dir) {
                fs::create_directories(dir / "folder.docx" / "inside");
                return dir / "folder.docx";
              },
              [](const fs::path& dir) {
                EXPECT_TRUE(fs::is_directory(dir / "folder.docx" / "inside"));
                EXPECT_EQ(names_in(dir), std::vector<std::string>{"folder.docx"});
              },
              "Is a directory"},
         }) {
      SCOPED_TRACE(way.name + ": " + c.name);
      testing::ScratchDir dir;
      const fs::path target = c.make(dir.path());
      auto replaced = way.replace(target, "new", 0666, false);
      if (c.refusal.empty()) {
        EXPECT_TRUE(replaced) << replaced.error().reason();
      } else {
        ASSERT_FALSE(replaced);
        EXPECT_EQ(replaced.error().reason(), c.refusal);
      }
      c.check(dir.path());
    }
  }
}

// A process killed at any moment of a replacement leaves the old file or the
// new one, whole, and nothing else in the folder.
TEST(ReplaceFile, AKilledWriterLeavesNoCopyBehind) {
  testing::ScratchDir dir;
  const fs::path target = dir.path() / "draft.docx";
  const std::string old_bytes = "the earlier export";
  const std::string new_bytes(16 << 20, 'n');
  write(target, old_bytes);
  int saw_new = 0;
  for (int delay_ms : {0, 1, 2, 5, 10, 20, 40, 80, 160, 320}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        if (!replace_file(target, new_bytes, 0666)) ::_exit(1);
        if (!replace_file(target, old_bytes, 0666)) ::_exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"draft.docx"}) << delay_ms << " ms";
    const std::string left = read(target);
    EXPECT_TRUE(left == old_bytes || left == new_bytes) << delay_ms << " ms: " << left.size();
    saw_new += left == new_bytes;
  }
  RecordProperty("runs_that_left_the_new_file", saw_new);
}

TEST(ReplaceFile, ItsTemporaryNamesAreKnown) {
  EXPECT_TRUE(is_replace_file_temporary(".pellarion-0a1b2c3d.tmp"));
  for (std::string_view other :
       {".pellarion-0a1b2c3.tmp", "pellarion-0a1b2c3d.tmp", ".pellarion-0A1B2C3D.tmp",
        ".pellarion-0a1b2c3d.tmp~", "connectors.json", ".pellarion-0a1b2c3dx.tmp"}) {
    EXPECT_FALSE(is_replace_file_temporary(other)) << other;
  }
}

}  // namespace
}  // namespace pelr::base
