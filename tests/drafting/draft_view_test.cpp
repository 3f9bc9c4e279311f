// The draft view: which sections the outline numbers, every content row as
// stored, and the warnings found in the drafted text, in the JSON the page reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draft_workspace.h"

namespace pelr::drafting {
namespace {

using testing::DraftWorkspace;
namespace dd = domain::drafting;

class DraftView : public DraftWorkspace {};

TEST_F(DraftView, EmptyDraftHasNothingToNumberOrWarnAbout) {
  json::Value shown = view(create_draft());
  EXPECT_EQ(json::write(shown.get("sectionsContent")), "[]");
  EXPECT_EQ(json::write(shown.get("warnings")), "[]");
  EXPECT_EQ(json::write(shown.get("numbered")), "[]");
}

// Only done sections are numbered, among themselves; every content row is
// listed; a warning names the number of the section whose text holds it.
TEST_F(DraftView, NumbersDoneSectionsOnlyAndFindsWarningsInTheirText) {
  std::string draft = create_draft();
  std::string a = add_section(draft, "A");
  std::string b = add_section(draft, "B");
  std::string c = add_section(draft, "C");
  add_section(draft, "D");
  std::string e = add_section(draft, "E");
  auto id = [](const std::string& s) { return *Uuid::parse(s); };
  record(draft, dd::SectionDrafted{id(a), "Alpha"});
  record(draft, dd::SectionStarted{id(b)});
  record(draft, dd::SectionFailed{id(c), "anthropic: overloaded"});
  record(draft, dd::SectionDrafted{id(e),
                                   "Echo {{x}} then [y] and [Lawyer to confirm: completion date] "
                                   "[ Citation Needed ]."});

  std::string text = ok("get_draft_view", R"({"draftId":")" + draft + R"("})");
  json::Value shown = *json::parse(text);
  EXPECT_EQ(text.substr(0, 10), R"({"draft":{)");
  EXPECT_EQ(json::write(shown.get("numbered")),
            R"([{"number":"1.","text":"Alpha"},{"number":"2.","text":"Echo {{x}} then [y] and )"
            R"([Lawyer to confirm: completion date] [ Citation Needed ]."}])");
  std::vector<std::string> states;
  for (const json::Value& content : *shown.get("sectionsContent").as_array()) {
    states.push_back(*content.get("sectionId").as_string() + " " +
                     *content.get("state").as_string());
  }
  std::sort(states.begin(), states.end());
  std::vector<std::string> expected = {a + " done", b + " generating", c + " error", e + " done"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(states, expected);
  // Square brackets first, in text order, then double braces.
  EXPECT_EQ(
      json::write(shown.get("warnings")),
      R"([{"nodeNumber":"2.","kind":"placeholder","snippet":"Echo {{x}} then [y] and [Lawyer to conf"},)"
      R"({"nodeNumber":"2.","kind":"lawyerToConfirm","snippet":" {{x}} then [y] and [Lawyer to confirm: )"
      R"(completion date] [ Citation Needed ]"},)"
      R"({"nodeNumber":"2.","kind":"citationNeeded","snippet":"m: completion date] [ Citation Needed ]."},)"
      R"({"nodeNumber":"2.","kind":"placeholder","snippet":"Echo {{x}} then [y] and [Lawye"}])");
}

}  // namespace
}  // namespace pelr::drafting
