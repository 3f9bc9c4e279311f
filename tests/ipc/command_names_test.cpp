/*
 * Cuts the command array out of the front end's TypeScript source as plain text and compares it
 * with the C++ list, then checks that a lookup by name gives a number for an exact match and
 * nothing for a near miss.
 */
#include "ipc/command_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/source_dir.h"

namespace pelr::ipc {
namespace {

// The dispatcher's list is made from the front end's at configure time; this
// reads that list on its own and checks that nothing was lost or reordered.
TEST(CommandNames, TheFrontEndsListInOrder) {
  std::ifstream in(test_support::source_dir() / "web/src/lib/ipc/command-names.ts");
  ASSERT_TRUE(in);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t open = text.find("commandNames = [");
  ASSERT_NE(open, std::string::npos);
  const std::size_t close = text.find(']', open);
  ASSERT_NE(close, std::string::npos);
  std::vector<std::string> front_end;
  // `at` stands on an opening quote and `end` on its closing one. Going on from `end` keeps a
  // closing quote from being taken for an opening one. A search that finds nothing gives npos,
  // which is greater than `close` and ends the loop.
  for (std::size_t at = text.find('"', open); at < close; at = text.find('"', at + 1)) {
    const std::size_t end = text.find('"', at + 1);
    front_end.push_back(text.substr(at + 1, end - at - 1));
    at = end;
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
  // The length 13 takes in the NUL after the 12 characters; built without it, the view would stop
  // there and match.
  EXPECT_EQ(find_command(std::string_view("list_matters\0", 13)), std::nullopt);
}

}  // namespace
}  // namespace pelr::ipc
