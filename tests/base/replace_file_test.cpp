#include "base/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/hidden_copy_records.h"
#include "base/scratch_dir.h"
#include "support/paused_writer.h"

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

// True where this process may make device nodes.
bool can_make_devices() {
  testing::ScratchDir probe;
  return ::mknod((probe.path() / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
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
    const fs::path&, std::string_view, mode_t, bool, const fs::path&)>;

struct Way {
  std::string name;
  Replace replace;
};

// Through the unnamed temporary, and through the named one the function
// falls back to where the file system cannot make an unnamed file.
const std::vector<Way>& ways() {
  static const std::vector<Way> all = {{"unnamed", replace_file},
                                       {"named", replace_file_through_named_temporary}};
  return all;
}

// Every kind of target, through the unnamed temporary and through the named
// one the function falls back to: each ends as a write in place would,
// except that the new content arrives whole.
TEST(ReplaceFile, TargetsEndAsAWriteInPlaceWouldLeaveThem) {
  constexpr std::string_view kSpecial = "it is a device, pipe, socket or other special file";
  for (const Way& way : ways()) {
    struct Case {
      std::string name;
      // Makes the target in `dir`; returns the path to write.
      std::function<fs::path(const fs::path& dir)> make;
      // Checks `dir` after the write (which succeeded unless `refusal` is set).
      std::function<void(const fs::path& dir)> check;
      std::string refusal = "";
      ReplaceFileFailure::Step step = ReplaceFileFailure::Step::kPath;
    };
    const std::string long_name(255, 'n');
    std::vector<Case> cases{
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
         "No such file or directory", ReplaceFileFailure::Step::kCreate},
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
         "Is a directory", ReplaceFileFailure::Step::kRename},
        // A rename would take the special file's name (for root, that
        // of /dev/null) where a write in place writes into it.
        {"a FIFO",
         [](const fs::path& dir) {
           EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
           return dir / "pipe";
         },
         [](const fs::path& dir) {
           EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
           EXPECT_EQ(names_in(dir), std::vector<std::string>{"pipe"});
         },
         std::string(kSpecial), ReplaceFileFailure::Step::kSpecialFile},
        {"a link to a FIFO",
         [](const fs::path& dir) {
           EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
           fs::create_symlink("pipe", dir / "export.csv");
           return dir / "export.csv";
         },
         [](const fs::path& dir) {
           EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
           EXPECT_TRUE(fs::is_symlink(dir / "export.csv"));
           EXPECT_EQ(names_in(dir), (std::vector<std::string>{"export.csv", "pipe"}));
         },
         std::string(kSpecial), ReplaceFileFailure::Step::kSpecialFile},
        {"a socket",
         [](const fs::path& dir) {
           const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
           sockaddr_un address{};
           address.sun_family = AF_UNIX;
           const std::string path = (dir / "socket").string();
           path.copy(address.sun_path, sizeof address.sun_path - 1);
           EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
           ::close(fd);
           return dir / "socket";
         },
         [](const fs::path& dir) {
           EXPECT_EQ(fs::symlink_status(dir / "socket").type(), fs::file_type::socket);
           EXPECT_EQ(names_in(dir), std::vector<std::string>{"socket"});
         },
         std::string(kSpecial), ReplaceFileFailure::Step::kSpecialFile},
    };
    // A device node needs the right to make one (root, as the tests run
    // here). It is made in the test's folder with the numbers of /dev/null:
    // were it wrongly replaced, only that copy would be.
    if (can_make_devices()) {
      cases.push_back(
          {"a link to a character device",
           [](const fs::path& dir) {
             EXPECT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
             fs::create_symlink(dir / "null", dir / "export.docx");
             return dir / "export.docx";
           },
           [](const fs::path& dir) {
             EXPECT_EQ(fs::status(dir / "null").type(), fs::file_type::character);
             EXPECT_EQ(names_in(dir), (std::vector<std::string>{"export.docx", "null"}));
           },
           std::string(kSpecial), ReplaceFileFailure::Step::kSpecialFile});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(way.name + ": " + c.name);
      testing::ScratchDir dir;
      const fs::path target = c.make(dir.path());
      auto replaced = way.replace(target, "new", 0666, false, {});
      if (c.refusal.empty()) {
        EXPECT_TRUE(replaced) << replaced.error().reason();
      } else {
        ASSERT_FALSE(replaced);
        EXPECT_EQ(replaced.error().reason(), c.refusal);
        EXPECT_EQ(replaced.error().step, c.step);
      }
      c.check(dir.path());
    }
  }
}

// A process killed at any moment of a replacement leaves the old file or the
// new one, whole, and, once the next launch has swept, nothing else in the
// folder.
TEST(ReplaceFile, AKilledWriterLeavesNoCopyBehind) {
  testing::ScratchDir dir;
  testing::ScratchDir data;
  const fs::path records = data.path() / "records";
  fs::create_directories(records);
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
        if (!replace_file(target, new_bytes, 0666, false, records)) ::_exit(1);
        if (!replace_file(target, old_bytes, 0666, false, records)) ::_exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";
    sweep_hidden_copies(records);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"draft.docx"}) << delay_ms << " ms";
    EXPECT_TRUE(names_in(records).empty()) << delay_ms << " ms";
    const std::string left = read(target);
    EXPECT_TRUE(left == old_bytes || left == new_bytes) << delay_ms << " ms: " << left.size();
    saw_new += left == new_bytes;
  }
  RecordProperty("runs_that_left_the_new_file", saw_new);
}

// The lawyer's folder and the program's records, with a target that holds
// the earlier export and a file of the lawyer's that happens to look like a
// temporary.
class HiddenCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    write(target(), kOld);
    write(lookalike(), "the lawyer's own");
  }

  fs::path target() const { return folder_.path() / "draft.docx"; }
  fs::path lookalike() const { return folder_.path() / ".pellarion-0a1b2c3d.tmp"; }
  fs::path records() const { return data_.path() / "hidden-copies"; }

  // The hidden copies in the folder: every name but the target and the
  // look-alike.
  std::vector<std::string> copies() const {
    std::vector<std::string> names = names_in(folder_.path());
    std::erase(names, target().filename().string());
    std::erase(names, lookalike().filename().string());
    return names;
  }

  // Starts replacing the target by `way` in a child and waits for the pause
  // before the rename.
  std::unique_ptr<test_support::PausedWriter> paused(const Way& way) const {
    auto writer = std::make_unique<test_support::PausedWriter>(
        [&] { return bool(way.replace(target(), kNew, 0666, false, records())); });
    EXPECT_TRUE(writer->wait_paused()) << "the writer never reached the rename";
    return writer;
  }

  static constexpr std::string_view kOld = "the earlier export";
  static constexpr std::string_view kNew = "the new export";
  testing::ScratchDir folder_;
  testing::ScratchDir data_;
};

// Killed between naming the copy and renaming it over the target: the copy
// stays in the lawyer's folder until the next launch's sweep, which removes
// it and leaves the target and the look-alike as they were.
TEST_F(HiddenCopies, AKillBeforeTheRenameLeavesACopyTheNextSweepRemoves) {
  for (const Way& way : ways()) {
    SCOPED_TRACE(way.name);
    paused(way)->kill();
    ASSERT_EQ(copies().size(), 1u) << "the kill came before the copy was named";
    EXPECT_TRUE(is_replace_file_temporary(copies()[0]));
    EXPECT_EQ(names_in(records()).size(), 1u);

    sweep_hidden_copies(records());
    EXPECT_TRUE(copies().empty());
    EXPECT_EQ(read(target()), kOld);
    EXPECT_EQ(read(lookalike()), "the lawyer's own");
    EXPECT_TRUE(names_in(records()).empty());
  }
}

// The sweep removes a recorded name only while it is still the copy it
// recorded; the record goes either way, except while its writer is at work.
TEST_F(HiddenCopies, TheSweepRemovesOnlyTheCopyItRecorded) {
  // The target's identity as a record gives it (hidden_copy_records.h).
  struct statx info {};
  ASSERT_EQ(::statx(AT_FDCWD, target().c_str(), 0, STATX_INO | STATX_BTIME, &info), 0);
  const std::string target_identity =
      std::to_string(::makedev(info.stx_dev_major, info.stx_dev_minor)) + " " +
      std::to_string(info.stx_ino) + " " +
      ((info.stx_mask & STATX_BTIME) != 0
           ? std::to_string(info.stx_btime.tv_sec * 1'000'000'000LL + info.stx_btime.tv_nsec)
           : std::string("-")) +
      "\n";
  struct Case {
    std::string name;
    // Leaves what the case sweeps: a record, and what it names.
    std::function<void()> make;
  };
  for (const Case& c : std::vector<Case>{
           {"the copy, replaced since by a file of the lawyer's under its name",
            [&] {
              paused(ways()[0])->kill();
              const fs::path copy = folder_.path() / copies()[0];
              fs::remove(copy);
              write(copy, "the lawyer's own");
            }},
           {"a record of the target itself: not a temporary's name",
            [&] {
              fs::create_directories(records());
              write(records() / "made-up.record", target_identity + target().string());
            }},
           {"a record whose rename was done: the name is gone, its file is the target",
            [&] {
              fs::create_directories(records());
              write(records() / "renamed.record",
                    target_identity + (folder_.path() / ".pellarion-00000000.tmp").string());
            }},
           {"a record cut short before it was synced",
            [&] {
              fs::create_directories(records());
              write(records() / "cut.record", target_identity);
            }},
       }) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = names_in(folder_.path());
    c.make();
    const std::vector<std::string> left = names_in(folder_.path());
    sweep_hidden_copies(records());
    EXPECT_EQ(names_in(folder_.path()), left);
    EXPECT_EQ(read(target()), kOld);
    EXPECT_TRUE(names_in(records()).empty());
    for (const std::string& name : left) {
      if (std::find(before.begin(), before.end(), name) == before.end()) {
        fs::remove(folder_.path() / name);
      }
    }
  }

  // Another running copy of the program sweeps while an export is paused:
  // the record is locked by its writer, so both stay and the export ends.
  for (const Way& way : ways()) {
    SCOPED_TRACE(way.name);
    auto writer = paused(way);
    sweep_hidden_copies(records());
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_EQ(names_in(records()).size(), 1u);
    EXPECT_EQ(writer->resume(), 0);
    EXPECT_EQ(read(target()), kNew);
    EXPECT_TRUE(copies().empty());
    EXPECT_TRUE(names_in(records()).empty());
    write(target(), kOld);
  }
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
