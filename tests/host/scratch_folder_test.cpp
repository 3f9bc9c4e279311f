#include "host/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "base/scratch_dir.h"

namespace pelr::host {
namespace {

namespace fs = std::filesystem;

// What a crash leaves: a spreadsheet writer's scratch folder and a replaced
// file's temporary in the data folder. The launch clears both and nothing
// else.
TEST(ScratchFolder, TheLaunchClearsWhatACrashLeftAndNothingElse) {
  testing::ScratchDir dir;
  const fs::path data = dir.path();
  EXPECT_EQ(scratch_dir(data), data / "scratch");
  fs::create_directories(scratch_dir(data) / "xlsx-Ab12Cd" / "xl");
  std::ofstream(scratch_dir(data) / "xlsx-Ab12Cd" / "xl" / "sheet1.xml") << "<rows/>";
  for (const char* name : {".pellarion-0a1b2c3d.tmp", "connectors.json", "pellarion.sqlite3",
                           ".pellarion-notmine.tmp"}) {
    std::ofstream(data / name) << "x";
  }
  clear_scratch(data);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(data)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".pellarion-notmine.tmp", "connectors.json",
                                            "pellarion.sqlite3"}));
  clear_scratch(data / "missing");  // a first launch has nothing to clear
}

}  // namespace
}  // namespace pelr::host
