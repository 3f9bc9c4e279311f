#include "ipc/command_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/source_dir.h"

namespace pelr::ipc {
namespace {

TEST(CommandNames, TheFrontEndsListInOrder) {
  std::ifstream in(test_support::source_dir() / "web/command-names.txt");
  ASSERT_TRUE(in);
  std::vector<std::string> front_end;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) front_end.push_back(line);
  }
  const auto& names = command_names();
  EXPECT_EQ(front_end, std::vector<std::string>(names.begin(), names.end()));
}

TEST(CommandNames, MatchingIsByteExact) {
  EXPECT_EQ(find_command("list_matters"), 0u);
  EXPECT_EQ(find_command("find_in_runs"), 22u);
  EXPECT_EQ(find_command("export_draft"), 73u);
  for (std::string_view name : {"List_matters", "list_matter", "list_matters ", " list_matters", "",
                                "plugin:dialog|open", "no_such_command"}) {
    EXPECT_EQ(find_command(name), std::nullopt) << name;
  }
  EXPECT_EQ(find_command(std::string_view("list_matters\0", 13)), std::nullopt);
}

}  // namespace
}  // namespace pelr::ipc
