/*
 * Moves a damaged database and its journals to a dated name inside scratch folders, then checks
 * that everything arrived under one common name and that nothing stored earlier was overwritten. A
 * table of names already taken drives the search for a free one, and a second test covers a
 * database that is not there.
 */
#include "host/damaged_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/scratch_dir.h"

namespace pelr::host {
namespace {

namespace fs = std::filesystem;

std::string contents_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SetAsideDatabase, TakesTheFirstNameFreeForTheFileAndBothJournals) {
  const UtcTime now = *UtcTime::parse_rfc3339_strict("2025-03-01T09:15:07.250Z");
  const std::string stem = "pellarion.sqlite3.damaged-20250301T091507Z";
  // The time goes into the name without punctuation and without its fraction: 09:15:07.250 becomes
  // 091507.
  EXPECT_EQ(set_aside_name("pellarion.sqlite3", now), stem);
  struct Case {
    std::vector<std::string> taken;  // names already in the folder
    std::vector<std::string> journals;
    std::string aside;
  };
  // A candidate is refused if its name is taken with either journal suffix, even one this database
  // lacks: in the fourth row an old "-wal" blocks the plain name although just "-shm" has to move.
  // In the last row "-shm" blocks the first name and a file the second, which leaves "-3".
  for (const Case& c : std::vector<Case>{
           {{}, {"-wal", "-shm"}, stem},
           {{}, {}, stem},
           {{stem}, {"-wal"}, stem + "-2"},
           {{stem + "-wal"}, {"-shm"}, stem + "-2"},
           {{stem + "-shm", stem + "-2"}, {"-wal", "-shm"}, stem + "-3"},
       }) {
    SCOPED_TRACE(c.aside);
    testing::ScratchDir dir;
    for (const std::string& name : c.taken) std::ofstream(dir.path() / name) << "earlier";
    const fs::path database = dir.path() / "pellarion.sqlite3";
    std::ofstream(database) << "damaged";
    for (const std::string& journal : c.journals) {
      std::ofstream(database.string() + journal) << "journal" + journal;
    }

    auto aside = set_aside_database(database, now);
    ASSERT_TRUE(aside) << aside.error().message();
    EXPECT_EQ(*aside, dir.path() / c.aside);
    EXPECT_EQ(contents_of(*aside), "damaged");
    for (const std::string& journal : c.journals) {
      EXPECT_EQ(contents_of(aside->string() + journal), "journal" + journal);
    }
    for (const std::string suffix : {"", "-wal", "-shm"}) {
      EXPECT_FALSE(fs::exists(database.string() + suffix)) << suffix;
    }
    for (const std::string& name : c.taken) EXPECT_EQ(contents_of(dir.path() / name), "earlier");
  }
}

TEST(SetAsideDatabase, AFileThatCannotMoveIsNamed) {
  testing::ScratchDir dir;
  // Nothing was created at this path, so the move itself fails; the message gives the file name
  // without its folder.
  auto aside = set_aside_database(dir.path() / "pellarion.sqlite3", UtcTime());
  ASSERT_FALSE(aside);
  EXPECT_EQ(aside.error().message(),
            "could not set pellarion.sqlite3 aside: No such file or directory");
}

}  // namespace
}  // namespace pelr::host
