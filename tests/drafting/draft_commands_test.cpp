// The draft and section commands called by name as the page calls them,
// against a running application: their JSON, their refusals, and what each
// change leaves in the lists and the view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draft_workspace.h"

namespace pelr::drafting {
namespace {

using testing::DraftWorkspace;
namespace dd = domain::drafting;

// The helpers read back through the commands themselves, so the tests check what the page would
// receive and not the stored state.
class DraftCommands : public DraftWorkspace {
 protected:
  // Returns the raw JSON, which lets a test compare it character by character.
  std::string list() const {
    return ok("list_drafts", R"({"matterId":")" + matter().to_string() + R"("})");
  }
  std::vector<std::string> listed_titles() const {
    std::vector<std::string> titles;
    // The parsed value needs a name: the loop walks an array inside it, and a temporary could be
    // gone before the first step.
    json::Value drafts = *json::parse(list());
    for (const json::Value& draft : *drafts.as_array()) {
      titles.push_back(*draft.get("title").as_string());
    }
    return titles;
  }
  // The id is inserted without escaping, which suits the UUIDs and the plain word passed here.
  static std::string draft_args(const std::string& id) { return R"({"draftId":")" + id + R"("})"; }
};

TEST_F(DraftCommands, CreatedDraftIsWrittenInItsOwnShapeAndListed) {
  // With the clock stopped before the command runs, the creation and update times can be compared
  // for equality.
  clock_.freeze();
  std::string created =
      ok("create_draft", R"({"matterId":")" + matter().to_string() + R"(","title":" Lease "})");
  auto draft = json::parse(created);
  const std::string id = *draft->get("id").as_string();
  // No brief key, no sections, both times the store's instant of the event.
  EXPECT_EQ(created.substr(0, created.find(R"("createdAt")")),
            R"({"id":")" + id + R"(","matterId":")" + matter().to_string() +
                R"(","title":" Lease ","sections":[],)");
  EXPECT_EQ(*draft->get("createdAt").as_string(), *draft->get("updatedAt").as_string());
  // The list writes the draft exactly as create_draft answered it, so the page can use either one
  // in the same way.
  EXPECT_EQ(list(), "[" + created + "]");
}

TEST_F(DraftCommands, BriefIsStoredTrimmedAndBlankClearsIt) {
  std::string id = create_draft();
  ok("set_draft_brief", R"({"draftId":")" + id + R"(","brief":"  The buyer is Acme.  "})");
  auto listed = json::parse(list());
  EXPECT_EQ(*(*listed->as_array())[0].get("brief").as_string(), "The buyer is Acme.");
  ok("set_draft_brief", R"({"draftId":")" + id + R"(","brief":"   "})");
  // A blank brief removes the key altogether; it is not written as an empty string.
  EXPECT_EQ(list().find("\"brief\""), std::string::npos);
}

TEST_F(DraftCommands, ListIsMostRecentlyChangedFirst) {
  std::string first = create_draft("First");
  create_draft("Second");
  EXPECT_EQ(listed_titles(), (std::vector<std::string>{"Second", "First"}));
  // Setting a brief counts as a change, so the older draft moves ahead of the one created after
  // it.
  ok("set_draft_brief", R"({"draftId":")" + first + R"(","brief":"facts"})");
  EXPECT_EQ(listed_titles(), (std::vector<std::string>{"First", "Second"}));
  // A matter without drafts, even an unknown one, gives an empty list and no error.
  EXPECT_EQ(ok("list_drafts", R"({"matterId":"00000000-0000-4000-8000-000000000000"})"), "[]");
}

TEST_F(DraftCommands, RefusalsAndArgumentErrors) {
  std::string draft = create_draft();
  std::string section = add_section(draft, "Definitions");
  std::string other_draft = create_draft("Other");
  // This section exists, but on the other draft. Editing it through the first draft must fail,
  // which shows that the lookup is confined to the draft named in the call.
  std::string foreign = add_section(other_draft, "Elsewhere");
  // A well-formed id that no draft has, so the call gets past argument parsing and is refused by
  // the command itself.
  const std::string unknown = "00000000-0000-4000-8000-000000000001";
  // An unfinished object that ends in a comma. Each case adds its own keys and the closing brace.
  const std::string d = R"({"draftId":")" + draft + R"(",)";
  // The error is the expected start of the message, not necessarily all of it.
  struct Case {
    const char* command;
    std::string args;
    std::string error;
  };
  // The length cases sit one past the limit: 201 characters against 200, 100001 against 100000 and
  // 20001 against 20000. In the raw strings, \t and \n are JSON escapes that become white space
  // only when parsed, so those values count as blank.
  const std::vector<Case> cases = {
      {"create_draft", R"({"matterId":")" + matter().to_string() + R"(","title":" \t "})",
       "a draft title must not be empty"},
      {"create_draft",
       R"({"matterId":")" + matter().to_string() + R"(","title":")" + std::string(201, 'a') + "\"}",
       "a draft title must be at most 200 characters"},
      {"set_draft_brief", R"({"draftId":")" + unknown + R"(","brief":""})",
       "this draft does not exist"},
      {"set_draft_brief", d + R"("brief":")" + std::string(100001, 'b') + "\"}",
       "a draft brief must be at most 100000 characters — attach long source material as a "
       "document instead"},
      {"add_section", d + R"("title":"","brief":""})", "a section title must not be empty"},
      {"add_section", d + R"("title":"T","brief":")" + std::string(20001, 'b') + "\"}",
       "a section brief must be at most 20000 characters"},
      {"edit_section", d + R"("sectionId":")" + foreign + R"(","title":"T","brief":"B"})",
       "this section does not exist on the draft"},
      {"edit_section_text", d + R"("sectionId":")" + section + R"(","text":"  \n "})",
       "a section's text must not be empty — remove the section instead"},
      {"remove_section", R"({"draftId":")" + unknown + R"(","sectionId":")" + section + "\"}",
       "this draft does not exist"},
      {"get_draft_view", draft_args(unknown), "draft not found"},
      {"render_draft", draft_args(unknown), "draft not found"},
      {"run_draft", draft_args(unknown), "draft not found"},
      {"get_draft_view", R"({"draftId":"not-a-uuid"})",
       "invalid args `draftId` for command `get_draft_view`: "},
      {"export_draft", draft_args(draft),
       "invalid args `path` for command `export_draft`: command export_draft missing required "
       "key path"},
  };
  for (const Case& c : cases) {
    // The message is cut to the expected length, because the one for a malformed id goes on with
    // details that are not pinned here. The local variable hides the fixture's error(), so the
    // call needs this->.
    std::string error = this->error(c.command, c.args);
    // Some arguments run to 100000 characters, so only the first 80 are printed.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.command << " " << c.args.substr(0, 80);
  }
}

TEST_F(DraftCommands, SectionChangesShowInTheView) {
  std::string draft = create_draft();
  add_section(draft, " Definitions", "Define the terms.");
  std::string b = add_section(draft, "Price", "State the price.");
  add_section(draft, "Completion", "When and where.");
  // Fetches the view again on each call, so it reflects the changes made in between.
  auto sections = [&] {
    std::vector<std::string> titles;
    json::Value shown = view(draft);
    for (const json::Value& s : *shown.get("draft").get("sections").as_array()) {
      titles.push_back(*s.get("title").as_string());
    }
    return titles;
  };
  // Sections appear in the order they were added, and the leading space of the first title is
  // kept.
  EXPECT_EQ(sections(), (std::vector<std::string>{" Definitions", "Price", "Completion"}));

  // Text written by hand is done and numbered; the draft's change time stays.
  std::string updated = *view(draft).get("draft").get("updatedAt").as_string();
  // Price is the second of three sections, but as the only one with text it gets the number "1.".
  ok("edit_section_text",
     R"({"draftId":")" + draft + R"(","sectionId":")" + b + R"(","text":"The price is 10."})");
  json::Value after_text = view(draft);
  EXPECT_EQ(json::write(after_text.get("sectionsContent")),
            R"([{"sectionId":")" + b + R"(","state":"done","text":"The price is 10."}])");
  EXPECT_EQ(json::write(after_text.get("numbered")),
            R"([{"number":"1.","text":"The price is 10."}])");
  EXPECT_EQ(*after_text.get("draft").get("updatedAt").as_string(), updated);

  // Editing a section, even to the same words, discards its text.
  ok("edit_section", R"({"draftId":")" + draft + R"(","sectionId":")" + b +
                         R"(","title":"Price","brief":"State the price."})");
  // The section returns to having no content entry, which matches the fold: SectionEdited drops
  // the generation entry without comparing old and new words.
  EXPECT_EQ(json::write(view(draft).get("sectionsContent")), "[]");

  ok("remove_section", R"({"draftId":")" + draft + R"(","sectionId":")" + b + R"("})");
  add_section(draft, "Boilerplate");
  // The new section goes to the end and does not fill the place of the removed one.
  EXPECT_EQ(sections(), (std::vector<std::string>{" Definitions", "Completion", "Boilerplate"}));
  // Removing a section twice is refused, whereas deleting a draft twice succeeds.
  EXPECT_EQ(
      this->error("remove_section", R"({"draftId":")" + draft + R"(","sectionId":")" + b + R"("})"),
      "this section does not exist on the draft");
}

TEST_F(DraftCommands, DeleteIsIdempotentAndTheDraftLeavesEveryRead) {
  std::string draft = create_draft();
  add_section(draft, "Definitions");
  EXPECT_EQ(ok("delete_draft", draft_args(draft)), "null");
  // The second delete, and the one for an id that never existed, answer null just like the first,
  // so a caller can repeat a delete without handling an error.
  EXPECT_EQ(ok("delete_draft", draft_args(draft)), "null");
  EXPECT_EQ(ok("delete_draft", draft_args("00000000-0000-4000-8000-000000000002")), "null");
  EXPECT_EQ(list(), "[]");
  EXPECT_EQ(error("get_draft_view", draft_args(draft)), "draft not found");
  // After deletion a change is refused in the same words as for an unknown draft. Reading the view
  // has its own wording, "draft not found", so the two messages are not interchangeable.
  EXPECT_EQ(error("set_draft_brief", R"({"draftId":")" + draft + R"(","brief":"x"})"),
            "this draft does not exist");
}

}  // namespace
}  // namespace pelr::drafting
