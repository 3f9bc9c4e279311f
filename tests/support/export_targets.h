#pragma once

// The places a lawyer's save dialog (or a hand-typed path) may point an
// export at, each with what the export must leave there: a careful save's
// outcome, whatever the format. Used by the table, draft and spreadsheet
// export tests alike.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "support/command_caller.h"
#include "support/paused_writer.h"

namespace pelr::test_support {

namespace export_targets {

namespace fs = std::filesystem;

inline std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// True where this process may make device nodes (root, as the tests run
// here).
inline bool can_make_devices(const fs::path& dir) {
  const fs::path probe = dir / ".probe";
  const bool made = ::mknod(probe.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  fs::remove(probe);
  return made;
}

inline mode_t permissions(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

}  // namespace export_targets

// Exports to each kind of target in a fresh folder under `root` through
// `export_to` (which answers as the command does) and checks the outcome. An
// export's bytes start with `magic`; "old" is what stood there before.
inline void check_export_targets(const std::filesystem::path& root, std::string_view magic,
                                 const std::function<Answer(const std::string& path)>& export_to) {
  using namespace export_targets;
  struct Case {
    std::string name;
    // Makes the target in `dir`; the path to export to.
    std::function<std::string(const fs::path& dir)> make;
    // The error text, or empty for an export that succeeds.
    std::function<std::string(const std::string& path)> error;
    // Checks `dir` afterwards.
    std::function<void(const fs::path& dir)> check;
  };
  const auto exported = [&](const fs::path& path) { return read(path).starts_with(magic); };
  const auto succeeds = [](const std::string&) { return std::string(); };
  const auto cannot_write = [](std::string reason) {
    return [reason](const std::string& path) { return "could not write " + path + ": " + reason; };
  };
  const auto not_a_file = [](const std::string& path) {
    return "`" + path + "` is not an ordinary file, so nothing was written there";
  };
  const std::string long_name(255, 'x');
  std::vector<Case> cases = {
      {"an existing 0600 file",
       [](const fs::path& dir) {
         write(dir / "confidential", "old");
         ::chmod((dir / "confidential").c_str(), 0600);
         return (dir / "confidential").string();
       },
       succeeds,
       [&](const fs::path& dir) {
         EXPECT_TRUE(exported(dir / "confidential"));
         EXPECT_EQ(permissions(dir / "confidential"), 0600u) << "it stays unreadable to others";
         EXPECT_EQ(names_in(dir), std::vector<std::string>{"confidential"});
       }},
      {"a symbolic link",
       [](const fs::path& dir) {
         write(dir / "real", "old");
         fs::create_symlink("real", dir / "link");
         return (dir / "link").string();
       },
       succeeds,
       [&](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "link")) << "the link stays";
         EXPECT_TRUE(exported(dir / "real")) << "the file it names is replaced";
         EXPECT_EQ(names_in(dir), (std::vector<std::string>{"link", "real"}));
       }},
      {"a dangling symbolic link",
       [](const fs::path& dir) {
         fs::create_symlink("not yet", dir / "link");
         return (dir / "link").string();
       },
       succeeds,
       [&](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "link"));
         EXPECT_TRUE(exported(dir / "not yet")) << "the file it names is created";
       }},
      {"a hard link",
       [](const fs::path& dir) {
         write(dir / "original", "old");
         fs::create_hard_link(dir / "original", dir / "other name");
         return (dir / "other name").string();
       },
       succeeds,
       [&](const fs::path& dir) {
         EXPECT_TRUE(exported(dir / "other name"));
         EXPECT_EQ(read(dir / "original"), "old") << "the other name keeps the earlier file";
       }},
      {"a name of 255 bytes",
       [&](const fs::path& dir) {
         write(dir / long_name, "old");
         return (dir / long_name).string();
       },
       succeeds,
       [&](const fs::path& dir) {
         EXPECT_TRUE(exported(dir / long_name));
         EXPECT_EQ(names_in(dir), std::vector<std::string>{long_name});
       }},
      {"a path holding NUL",
       [](const fs::path& dir) { return (dir / "n").string() + std::string(1, '\0') + "ul.out"; },
       cannot_write("the path holds a NUL character"),
       [](const fs::path& dir) { EXPECT_TRUE(names_in(dir).empty()); }},
      {"a relative path", [](const fs::path&) { return std::string("a"); },
       cannot_write("the path is not absolute"),
       [](const fs::path& dir) {
         EXPECT_TRUE(names_in(dir).empty());
         EXPECT_FALSE(fs::exists("a")) << "nothing is written in the working folder";
       }},
      {"a folder",
       [](const fs::path& dir) {
         fs::create_directories(dir / "folder" / "inside");
         return (dir / "folder").string();
       },
       cannot_write("Is a directory"),
       [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
         EXPECT_EQ(names_in(dir), std::vector<std::string>{"folder"});
       }},
      // A write in place writes into a FIFO or a device; a rename would take
      // its name instead (for root, that of /dev/null).
      {"a FIFO",
       [](const fs::path& dir) {
         EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
         return (dir / "pipe").string();
       },
       not_a_file,
       [](const fs::path& dir) {
         EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
         EXPECT_EQ(names_in(dir), std::vector<std::string>{"pipe"});
       }},
      {"a symbolic link to a FIFO",
       [](const fs::path& dir) {
         EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
         fs::create_symlink(dir / "pipe", dir / "link");
         return (dir / "link").string();
       },
       not_a_file,
       [](const fs::path& dir) {
         EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
         EXPECT_EQ(names_in(dir), (std::vector<std::string>{"link", "pipe"}));
       }},
  };
  // A device of its own in the test's folder, with /dev/null's numbers: were
  // it wrongly replaced, only that copy would be.
  if (fs::create_directories(root); can_make_devices(root)) {
    cases.push_back({"a symbolic link to a character device",
                     [](const fs::path& dir) {
                       EXPECT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)),
                                 0);
                       fs::create_symlink(dir / "null", dir / "link");
                       return (dir / "link").string();
                     },
                     not_a_file,
                     [](const fs::path& dir) {
                       EXPECT_EQ(fs::status(dir / "null").type(), fs::file_type::character);
                       EXPECT_EQ(names_in(dir), (std::vector<std::string>{"link", "null"}));
                     }});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path dir = root / ("target-" + std::to_string(i));
    fs::create_directories(dir);
    const std::string path = c.make(dir);
    const Answer answer = export_to(path);
    const std::string expected = c.error(path);
    if (expected.empty()) {
      EXPECT_EQ(answer, Answer("null"));
    } else {
      EXPECT_EQ(answer, Answer(std::unexpected(expected)));
    }
    c.check(dir);
  }
}

// An export killed between naming its hidden copy beside the target and
// renaming it over the target (a crash at the worst moment), then the next
// launch's clear-up: the copy is gone and the target keeps what it held.
// `write` runs the area's export writer with the data folder and the target;
// true when it succeeded.
inline void check_a_killed_export_leaves_no_copy(
    const std::filesystem::path& root,
    const std::function<bool(const std::filesystem::path& data_dir,
                             const std::filesystem::path& target)>& write) {
  using namespace export_targets;
  const fs::path data_dir = root / "data";
  const fs::path folder = root / "exports";
  fs::create_directories(data_dir);
  fs::create_directories(folder);
  const fs::path target = folder / "export";
  export_targets::write(target, "old");
  {
    PausedWriter writer([&] { return write(data_dir, target); });
    ASSERT_TRUE(writer.wait_paused()) << "the export never reached the rename";
    writer.kill();
  }
  ASSERT_EQ(names_in(folder).size(), 2u) << "the copy stays until the next launch";
  host::clear_scratch(data_dir);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"export"});
  EXPECT_EQ(read(target), "old");
}

}  // namespace pelr::test_support
