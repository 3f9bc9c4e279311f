#include "base/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/scratch_dir.h"

namespace pelr::base {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplaceFile, ReplacesTheWholeFileAndLeavesNothingBeside) {
  testing::ScratchDir dir;
  const fs::path target = dir.path() / "export.csv";
  ASSERT_TRUE(replace_file(target, "a much longer first version\n", 0666));
  ASSERT_TRUE(replace_file(target, "short\n", 0666));
  EXPECT_EQ(read(target), "short\n");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplaceFile, ExactModeIgnoresTheUmask) {
  testing::ScratchDir dir;
  const mode_t previous = ::umask(077);
  const fs::path exact = dir.path() / "pellarion";
  const fs::path plain = dir.path() / "export.docx";
  const bool written = replace_file(exact, "#!", 0755, true) && replace_file(plain, "x", 0666);
  ::umask(previous);
  ASSERT_TRUE(written);
  struct stat info {};
  ASSERT_EQ(::stat(exact.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_EQ(::stat(plain.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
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
  EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
}  // namespace pelr::base
