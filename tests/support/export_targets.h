#pragma once

// The places a lawyer's save dialog (or a hand-typed path) may point an
// export at, each with what the export must leave there: a careful save's
// outcome, whatever the format. Used by the table, draft and spreadsheet
// export tests alike.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/command_caller.h"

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
  const std::string long_name(255, 'x');
  const std::vector<Case> cases = {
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
  };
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

}  // namespace pelr::test_support
