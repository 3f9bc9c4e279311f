/*
 * Writes log lines into scratch folders under a clock moved by hand, then reads the folder back to
 * check file names, contents, permissions and which old files are left. The shared start time is
 * two seconds before midnight UTC, so a small step of the clock crosses into a new day. A change
 * of day takes effect at the next write, which opens the new file and prunes old ones, so the
 * tests advance the clock first and write afterwards. The last test puts the redacting writer on
 * top, which takes over the opened file.
 */
#include "host/daily_log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/scratch_dir.h"
#include "host/redacting_writer.h"

namespace pelr::host {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// 2025-03-07T23:59:58Z.
const base::Clock::SystemTime kBeforeMidnight =
    std::chrono::sys_days{std::chrono::March / 7 / 2025} + 23h + 59min + 58s;

// A file that cannot be opened reads as an empty string, so expecting some text also proves that
// the file is there.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lists folders and links as well as files, and sorts the names because a directory is iterated in
// no particular order.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

TEST(DailyLogFile, NamedByTheUtcDate) {
  DailyLogFileOptions options;
  EXPECT_EQ(DailyLogFile::file_name(options, kBeforeMidnight), "pellarion.2025-03-07.log");
  // Two seconds on is exactly 00:00:00, which already belongs to the new day.
  EXPECT_EQ(DailyLogFile::file_name(options, kBeforeMidnight + 2s), "pellarion.2025-03-08.log");
}

TEST(DailyLogFile, CreatesItsFolderAndAppendsOwnerOnly) {
  testing::ScratchDir scratch;
  base::ManualClock clock(kBeforeMidnight);
  // Two levels are missing here, so opening has to create the parent folder as well. Each block
  // below closes its file before the next step.
  const fs::path folder = scratch.path() / "data" / "logs";
  {
    auto file = DailyLogFile::open({.folder = folder}, clock);
    ASSERT_TRUE(file) << file.error().message();
    ASSERT_TRUE(file->write_all("one\n"));
  }
  {
    // A second launch on the same day appends to the same file.
    auto file = DailyLogFile::open({.folder = folder}, clock);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write_all("two\n"));
  }
  const fs::path path = folder / "pellarion.2025-03-07.log";
  EXPECT_EQ(read_file(path), "one\ntwo\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // and for the folder also search.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(DailyLogFile, RollsOverAtUtcMidnight) {
  testing::ScratchDir scratch;
  base::ManualClock clock(kBeforeMidnight);
  auto file = DailyLogFile::open({.folder = scratch.path()}, clock);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write_all("before\n"));
  clock.advance(2s);
  ASSERT_TRUE(file->write_all("after\n"));
  // A second line on the new day goes to the file already rolled to, after the first one.
  ASSERT_TRUE(file->write_all("later\n"));
  EXPECT_EQ(read_file(scratch.path() / "pellarion.2025-03-07.log"), "before\n");
  EXPECT_EQ(read_file(scratch.path() / "pellarion.2025-03-08.log"), "after\nlater\n");
  // A day without lines makes no file.
  clock.advance(48h);
  // The clock went from 8 March 00:00 to 10 March 00:00 without a write in between, so the 9th has
  // no file.
  ASSERT_TRUE(file->write_all("much later\n"));
  EXPECT_EQ(names_in(scratch.path()),
            (std::vector<std::string>{"pellarion.2025-03-07.log", "pellarion.2025-03-08.log",
                                      "pellarion.2025-03-10.log"}));
}

TEST(DailyLogFile, NewDayThatCannotBeOpenedKeepsThePreviousFile) {
  testing::ScratchDir scratch;
  base::ManualClock clock(kBeforeMidnight);
  auto file = DailyLogFile::open({.folder = scratch.path()}, clock);
  ASSERT_TRUE(file);
  // A folder where the new day's file would be.
  fs::create_directory(scratch.path() / "pellarion.2025-03-08.log");
  clock.advance(2s);
  ::testing::internal::CaptureStderr();
  // The write succeeds although the new file cannot be opened: the line goes to the previous day's
  // file, and the reason goes to stderr, since the log itself is what failed.
  ASSERT_TRUE(file->write_all("after midnight\n"));
  const std::string stderr_text = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stderr_text, "Couldn't create writer for logs: Is a directory\n");
  EXPECT_EQ(read_file(scratch.path() / "pellarion.2025-03-07.log"), "after midnight\n");
}

TEST(DailyLogFile, OpeningFailsWhenNoFileCanBeMade) {
  testing::ScratchDir scratch;
  std::ofstream(scratch.path() / "logs") << "a file where the folder should be";
  // Opened without a clock, as the failure does not depend on the date.
  auto file = DailyLogFile::open({.folder = scratch.path() / "logs"});
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Not a directory");
}

TEST(DailyLogFile, PruningKeepsTheNewestFilesOnly) {
  testing::ScratchDir scratch;
  const fs::path folder = scratch.path();
  // Nine old files; their creation order is their date order.
  for (int day = 1; day <= 9; ++day) {
    std::ofstream(folder / ("pellarion.2025-02-0" + std::to_string(day) + ".log")) << day;
  }
  // Neither a folder, nor a link, nor another name counts or goes.
  fs::create_directory(folder / "pellarion.folder.log");
  fs::create_symlink(folder / "pellarion.2025-02-09.log", folder / "pellarion.link.log");
  std::ofstream(folder / "other.2025-01-01.log") << "x";
  std::ofstream(folder / "pellarion.2025-01-01.txt") << "x";

  base::ManualClock clock(kBeforeMidnight);
  auto file = DailyLogFile::open({.folder = folder}, clock);
  ASSERT_TRUE(file);
  // The new day's file counts towards the default limit: nine old files and the new one make ten,
  // the three oldest go, and seven dated files stay. The other four entries are left alone.
  EXPECT_EQ(names_in(folder),
            (std::vector<std::string>{
                "other.2025-01-01.log", "pellarion.2025-01-01.txt", "pellarion.2025-02-04.log",
                "pellarion.2025-02-05.log", "pellarion.2025-02-06.log", "pellarion.2025-02-07.log",
                "pellarion.2025-02-08.log", "pellarion.2025-02-09.log", "pellarion.2025-03-07.log",
                "pellarion.folder.log", "pellarion.link.log"}));
}

TEST(DailyLogFile, PruningRunsAgainAtRollOver) {
  testing::ScratchDir scratch;
  base::ManualClock clock(kBeforeMidnight);
  // With a limit of two, the first roll-over leaves the files of the 7th and 8th; the second adds
  // the 9th and removes the 7th.
  auto file = DailyLogFile::open({.folder = scratch.path(), .max_files = 2}, clock);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write_all("a\n"));
  clock.advance(24h);
  ASSERT_TRUE(file->write_all("b\n"));
  clock.advance(24h);
  ASSERT_TRUE(file->write_all("c\n"));
  EXPECT_EQ(names_in(scratch.path()),
            (std::vector<std::string>{"pellarion.2025-03-08.log", "pellarion.2025-03-09.log"}));
}

TEST(RedactingWriter, WritesTheRedactedLineAndReportsTheInputLength) {
  testing::ScratchDir scratch;
  base::ManualClock clock(kBeforeMidnight);
  auto file = DailyLogFile::open({.folder = scratch.path()}, clock);
  ASSERT_TRUE(file);
  RedactingWriter writer(std::move(*file));
  // Holds one of each thing to be changed: a file path, which keeps its last name; a web address,
  // which keeps its host; and a byte that is not valid UTF-8, which becomes the replacement
  // character.
  const std::string line = "opened /home/u/Cases/claim.pdf from https://h/x?y \xff\n";
  auto written = writer.write(line);
  ASSERT_TRUE(written);
  // The count is that of the line passed in, not of the shorter text stored, so a caller comparing
  // it with its own length sees a complete write.
  EXPECT_EQ(*written, line.size());
  ASSERT_TRUE(writer.write_all(""));
  EXPECT_EQ(read_file(scratch.path() / "pellarion.2025-03-07.log"),
            "opened <path>/claim.pdf from https://h/<path> \uFFFD\n");
}

}  // namespace
}  // namespace pelr::host
