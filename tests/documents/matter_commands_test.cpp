// The matter commands and the two trusted-folder commands, called by name as
// the page calls them, against a running application on a scratch data folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "actors/command_messages.h"
#include "base/clock.h"
#include "base/json/reader.h"
#include "base/scratch_dir.h"
#include "document_commands_support.h"
#include "documents/matters/matter_command_bodies.h"
#include "documents/matters/matter_folder_commands.h"
#include "domain/stream_ids.h"
#include "host/data_folder.h"
#include "host/startup.h"
#include "store/read.h"

namespace pelr::documents {
namespace {

namespace fs = std::filesystem;
using domain::matters::Jurisdiction;

using testing::Answer;

// Serves both as create_matter's `new` and as edit_matter's `details`, which take the same four
// fields. The governing law must be in the list, or creation is refused, and the order GB-EW, IN
// matters because a later test swaps it.
const std::string kNewMatter =
    R"({"title":"Project Meridian","client":"Meridian Holdings","governingLaw":"GB-EW",)"
    R"("jurisdictions":["GB-EW","IN"]})";

// Each test gets its own scratch folder with a running application on it. The caller base is built
// before state_ is, so no command may be called until start() has filled state_.
class MatterCommands : public ::testing::Test, protected testing::CommandCaller {
 protected:
  MatterCommands() : CommandCaller(matter_command_bodies(), state_) {
    // The data folder has to be there before start() opens the application on it.
    EXPECT_TRUE(host::create_data_dir(data_dir()));
    start();
  }

  // Starts the application on the data folder, after stopping the one running.
  void start() {
    // Lets go of the running application before the same folder is opened again. Only assigning
    // the new state at the end would keep the old one held while the new one starts.
    state_.reset();
    auto started = testing::start_app(data_dir(), clock_);
    // A failed assertion leaves start() alone, not the test that called it, and state_ is then
    // still null. Assertions of this kind need a function returning void, so they could not stand
    // in the constructor.
    ASSERT_TRUE(started) << started.error();
    state_ = std::move(started->state);
  }

  // The id of a new matter made with create_matter's `new` argument.
  std::string create(const std::string& new_matter = kNewMatter) const {
    // The answer is JSON text, so the id arrives inside quotation marks: 38 characters for a
    // 36-character UUID.
    std::string id = ok("create_matter", R"({"new":)" + new_matter + "}");
    // Takes off the two quotation marks. An answer of two characters or fewer is returned as it
    // is, since size() - 2 would wrap around for a shorter one.
    return id.size() > 2 ? id.substr(1, id.size() - 2) : id;
  }

  // The id is pasted in without escaping, so it must hold no quotation mark or backslash.
  static std::string id_args(const std::string& id) { return R"({"matterId":")" + id + R"("})"; }

  // get_matter answers an object with the matter beside its two counts. This keeps the matter
  // alone; a test that needs the counts parses the answer itself.
  json::Value matter(const std::string& id) const {
    return json::parse(ok("get_matter", id_args(id)))->get("matter");
  }

  // One level below the scratch folder, which leaves room beside it for the folders the tests
  // trust.
  fs::path data_dir() const { return scratch_.path() / "app"; }

  // The order of these three matters: members are destroyed last to first, so the hold on the
  // application goes before the clock it was started with and the folder it works in.
  pelr::testing::ScratchDir scratch_;
  testing::SteppingClock clock_;
  std::shared_ptr<const host::AppState> state_;
};

// Each case fails while the arguments are read, before any decision about a matter. In the array
// form a `new` of 3 values is told that 4 are needed, while one of 5 is told that fewer were
// expected.
TEST_F(MatterCommands, ArgumentErrors) {
  // Jurisdiction codes are matched with their case, so `in` is refused although `IN` is on the
  // list.
  const std::string bad_law =
      R"({"new":{"title":"t","client":"c","governingLaw":"in","jurisdictions":["IN"]}})";
  // `error` is the whole text the page gets, compared for equality, so a change of a single
  // character in a message shows up here.
  struct Case {
    const char* command;
    std::string args;
    std::string error;
  };
  // The temporary vector lives until the loop ends, so the reference to each case stays valid.
  for (
      const Case& c : std::vector<Case>{
          {"get_matter", "{}",
           "invalid args `matterId` for command `get_matter`: command get_matter missing "
           "required key matterId"},
          {"get_matter", R"({"matterId":42})",
           "invalid args `matterId` for command `get_matter`: invalid type: integer `42`, "
           "expected a formatted UUID string"},
          {"create_matter", bad_law,
           "invalid args `new` for command `create_matter`: unknown variant `in`, expected one "
           "of `IN`, `GB-EW`, `GB-SCT`, `GB-NIR`, `IE`, `US-DE`, `US-NY`, `SG`, `HK`, "
           "`AE-DIFC`, `AE-ADGM`, `MU`, `KY`, `VG`, `BM`, `JE`, `GG`, `AU`, `NZ`, `CA-ON`, "
           "`MY`, `ZA`"},
          {"create_matter", R"({"new":{"client":"c","governingLaw":"IN","jurisdictions":[]}})",
           "invalid args `new` for command `create_matter`: missing field `title`"},
          {"create_matter",
           R"({"new":{"title":"a","title":"b","client":"c","governingLaw":"IN","jurisdictions":[]}})",
           "invalid args `new` for command `create_matter`: duplicate field `title`"},
          {"create_matter", R"({"new":["t","c","IN"]})",
           "invalid args `new` for command `create_matter`: invalid length 3, expected struct "
           "NewMatter with 4 elements"},
          {"create_matter", R"({"new":["t","c","IN",["IN"],5]})",
           "invalid args `new` for command `create_matter`: invalid length 5, expected fewer "
           "elements in array"},
          {"create_matter", R"({"new":"t"})",
           "invalid args `new` for command `create_matter`: invalid type: string \"t\", "
           "expected struct NewMatter"},
          {"edit_matter", "{}",
           "invalid args `matterId` for command `edit_matter`: command edit_matter missing "
           "required key matterId"},
          {"edit_matter", R"({"matterId":"6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10","details":[1]})",
           "invalid args `details` for command `edit_matter`: invalid type: integer `1`, "
           "expected a string"},
          {"create_matter", "{}",
           "invalid args `new` for command `create_matter`: command create_matter missing "
           "required key new"},
          {"create_matter",
           R"({"new":{"title":"t","client":"c","governingLaw":1,"jurisdictions":["IN"]}})",
           "invalid args `new` for command `create_matter`: invalid type: integer `1`, expected "
           "string or map"},
          {"create_matter",
           R"({"new":{"title":"t","client":"c","governingLaw":"IN","jurisdictions":"IN"}})",
           "invalid args `new` for command `create_matter`: invalid type: string \"IN\", "
           "expected a sequence"},
          // Value errors in the order of the keys in the object.
          {"create_matter", R"({"new":{"jurisdictions":["IN","XX"],"title":5}})",
           "invalid args `new` for command `create_matter`: unknown variant `XX`, expected one "
           "of `IN`, `GB-EW`, `GB-SCT`, `GB-NIR`, `IE`, `US-DE`, `US-NY`, `SG`, `HK`, "
           "`AE-DIFC`, `AE-ADGM`, `MU`, `KY`, `VG`, `BM`, `JE`, `GG`, `AU`, `NZ`, `CA-ON`, "
           "`MY`, `ZA`"},
          // Missing keys in declared order, once the whole object was read.
          {"create_matter", R"({"new":{"jurisdictions":["IN"],"title":"t"}})",
           "invalid args `new` for command `create_matter`: missing field `client`"},
          {"create_matter", R"({"new":[]})",
           "invalid args `new` for command `create_matter`: invalid length 0, expected struct "
           "NewMatter with 4 elements"},
          {"edit_matter", R"({"matterId":null,"details":"x"})",
           "invalid args `matterId` for command `edit_matter`: invalid type: null, expected a "
           "formatted UUID string"},
          {"edit_matter", R"({"matterId":"6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10","details":"x"})",
           "invalid args `details` for command `edit_matter`: invalid type: string \"x\", "
           "expected struct MatterDetails"},
          {"edit_matter",
           R"({"matterId":"6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10","details":["t","c","IN"]})",
           "invalid args `details` for command `edit_matter`: invalid length 3, expected struct "
           "MatterDetails with 4 elements"},
          {"trust_matter_directory", R"({"matterId":"6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10"})",
           "invalid args `path` for command `trust_matter_directory`: command "
           "trust_matter_directory missing required key path"},
      }) {
    EXPECT_EQ(error(c.command, c.args), c.error) << c.args;
  }
  // Only the start is compared; what follows is the UUID reader's own reason, which this test
  // leaves open.
  EXPECT_TRUE(error("close_matter", R"({"matterId":"nope"})")
                  .starts_with("invalid args `matterId` for command `close_matter`: UUID "
                               "parsing failed: "));
  // Shows that none of the refused create_matter calls above left a matter behind.
  EXPECT_EQ(ok("list_matters", "{}"), "[]") << "nothing was created";
}

TEST_F(MatterCommands, CreatedMattersAreListedNewestFirst) {
  const std::string first = create();
  // Repeats and order of the list are kept; an empty title is taken; other keys are ignored.
  const std::string second = create(
      R"({"status":"closed","title":"","client":"Acme","governingLaw":"SG","jurisdictions":["IN","IN","SG"]})");

  // Times are the actor's clock, one reading per second, written without a
  // fraction when there is none.
  const std::string opened_first = *matter(first).get("openedOn").as_string();
  // The times are read back and put into the expected text below, because the exact second depends
  // on how often the clock was read before.
  const std::string opened_second = *matter(second).get("openedOn").as_string();
  // The prefix leaves the last digit of the second open, so 09:15:00 to 09:15:09 all pass.
  EXPECT_TRUE(opened_first.starts_with("2025-03-01T09:15:0") && opened_first.ends_with("Z"));
  // Both times are written in the same form with the largest unit first, so comparing the texts
  // compares the times.
  EXPECT_LT(opened_first, opened_second);
  // Comparing the answer as one text also fixes the order of the keys. The status sent as "closed"
  // comes back "active", the numbers follow the order of creation, and a new matter's last
  // activity equals its opening time.
  EXPECT_EQ(
      ok("list_matters", "{}"),
      R"([{"matter":{"id":")" + second +
          R"(","matterNumber":"MAT-2025-002","title":"","client":"Acme","governingLaw":"SG",)"
          R"("jurisdictions":["IN","IN","SG"],"status":"active","openedOn":")" +
          opened_second + R"(","lastActivity":")" + opened_second +
          R"("},"documentCount":0,"flaggedCitationCount":0},{"matter":{"id":")" + first +
          R"(","matterNumber":"MAT-2025-001","title":"Project Meridian",)"
          R"("client":"Meridian Holdings","governingLaw":"GB-EW","jurisdictions":["GB-EW","IN"],)"
          R"("status":"active","openedOn":")" +
          opened_first + R"(","lastActivity":")" + opened_first +
          R"("},"documentCount":0,"flaggedCitationCount":0}])");

  // The id in upper case, or in the UUID reader's other forms, finds the matter.
  std::string upper = first;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string simple = first;
  std::erase(simple, '-');
  // The four forms are upper case, 32 digits without hyphens, braces around the id, and the
  // urn:uuid: prefix.
  for (const std::string& form : {upper, simple, "{" + first + "}", "urn:uuid:" + first}) {
    // Whatever form was sent, the matter carries its id in lower case with hyphens.
    EXPECT_EQ(*matter(form).get("id").as_string(), first) << form;
  }
}

// Here the arguments read well and the refusal comes from the decision itself, so the texts lack
// the "invalid args" opening.
TEST_F(MatterCommands, TheDecisionsRefusalsComeBackAsTheirTexts) {
  const std::string unknown = "6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10";
  const std::string unknown_upper = "6F1C2B8E-3A0E-4F4B-9A53-1C1F0B9D2E10";
  // With an empty list the governing law is not in scope either, yet the text is the one about the
  // empty list: that rule is checked first.
  EXPECT_EQ(error("create_matter",
                  R"({"new":{"title":"t","client":"c","governingLaw":"IN","jurisdictions":[]}})"),
            "a matter must have at least one in-scope jurisdiction");
  // Both codes are known ones; the only thing wrong is that IN is not among the matter's
  // jurisdictions.
  EXPECT_EQ(
      error("create_matter",
            R"({"new":{"title":"t","client":"c","governingLaw":"IN","jurisdictions":["GB-EW"]}})"),
      "governingLaw must be one of the matter's in-scope jurisdictions");
  // Sent in upper case and reported in lower case: the text is made from the id as read, not from
  // what was typed.
  EXPECT_EQ(error("get_matter", id_args(unknown_upper)), "matter not found: " + unknown);
  // The details are valid, which leaves the unknown matter as the only reason to refuse.
  EXPECT_EQ(
      error("edit_matter", R"({"matterId":")" + unknown + R"(","details":)" + kNewMatter + "}"),
      "cannot edit a matter that does not exist");
  EXPECT_EQ(error("close_matter", id_args(unknown)), "cannot close a matter that does not exist");
  EXPECT_EQ(error("reopen_matter", id_args(unknown)), "cannot reopen a matter that does not exist");
  // Unlike editing, closing and reopening, deleting a matter that does not exist succeeds.
  EXPECT_EQ(ok("delete_matter", id_args(unknown)), "null");
  EXPECT_EQ(ok("list_matters", "{}"), "[]");
}

TEST_F(MatterCommands, EditCloseReopenDelete) {
  const std::string id = create();
  // The opening time doubles as the first last activity, so it is the mark against which later
  // changes are measured.
  const std::string opened = *matter(id).get("openedOn").as_string();

  // Equal details change nothing, not even the last activity.
  EXPECT_EQ(ok("edit_matter", R"({"matterId":")" + id + R"(","details":)" + kNewMatter + "}"),
            "null");
  EXPECT_EQ(*matter(id).get("lastActivity").as_string(), opened);
  // Reordering the jurisdictions is a change; the array form is read too.
  EXPECT_EQ(ok("edit_matter",
               R"({"matterId":")" + id +
                   R"(","details":["Meridian SPA","Meridian Holdings","GB-EW",["IN","GB-EW"]]})"),
            "null");
  // One answer is kept for the three checks, so they all look at the same state.
  json::Value edited = matter(id);
  EXPECT_EQ(*edited.get("title").as_string(), "Meridian SPA");
  // Written back to JSON, the list is compared with its order, which must be the new one.
  EXPECT_EQ(json::write(edited.get("jurisdictions")), R"(["IN","GB-EW"])");
  EXPECT_NE(*edited.get("lastActivity").as_string(), opened);

  // The second round closes a matter that is already closed, and that succeeds too.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ok("close_matter", id_args(id)), "null");
  EXPECT_EQ(*matter(id).get("status").as_string(), "closed");
  // The stored title is "Meridian SPA" by now, so going back to kNewMatter is a real change and
  // not the equal-details case from above.
  EXPECT_EQ(ok("edit_matter", R"({"matterId":")" + id + R"(","details":)" + kNewMatter + "}"),
            "null")
      << "a closed matter may be edited";
  // As with closing, reopening a matter that is already active is no error.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ok("reopen_matter", id_args(id)), "null");
  EXPECT_EQ(*matter(id).get("status").as_string(), "active");

  EXPECT_EQ(ok("delete_matter", id_args(id)), "null");
  EXPECT_EQ(ok("list_matters", "{}"), "[]");
  // A deleted matter is answered with the same text as an id that never existed.
  EXPECT_EQ(error("get_matter", id_args(id)), "matter not found: " + id);
}

TEST_F(MatterCommands, DocumentCountFollowsAttachAndDetach) {
  const std::string id = create();
  const Uuid matter_id = *Uuid::parse(id);
  std::vector<Uuid> documents;
  for (const char* name : {"a.pdf", "b.docx"}) {
    // Sent straight to the command actor, not by a page command. The test makes no files of these
    // names, and b.docx also goes in as a PDF, since only the number of documents matters here.
    auto attached = actors::ask_command(
        state_->commands, actors::AttachDocument{.matter_id = matter_id,
                                                 .source_path = name,
                                                 .title = name,
                                                 .kind = domain::documents::DocumentKind::kPdf,
                                                 .size_bytes = 10});
    ASSERT_TRUE(attached) << attached.error().message();
    // The answer is the new document's id, needed below to detach it.
    documents.push_back(*attached);
  }
  // Two attached and one detached leave a count of 1, so a count that only ever grew would be
  // caught.
  ASSERT_TRUE(actors::ask_command(state_->commands, actors::DetachDocument{documents[0]}));
  auto summary = json::parse(ok("get_matter", id_args(id)));
  EXPECT_EQ(summary->get("documentCount").as_u64(), 1u);
  EXPECT_EQ(summary->get("flaggedCitationCount").as_u64(), 0u);
  auto listed = json::parse(ok("list_matters", "{}"));
  // The listing has to agree with get_matter about the same matter.
  EXPECT_EQ((*listed->as_array())[0].get("documentCount").as_u64(), 1u);
}

TEST_F(MatterCommands, TrustingAFolderAndListingItsFiles) {
  const std::string id = create();
  const fs::path folder = scratch_.path() / "Meridian files";
  // The file in this subfolder must stay out of the listing, which covers the trusted folder
  // itself and does not go down into it.
  fs::create_directories(folder / "sub");
  // Six bytes, the sizeBytes expected below. The temporary stream closes at the end of the
  // statement, so the write is done before the modification time is set; a later flush would
  // overwrite that time.
  std::ofstream(folder / "SPA.PDF") << "%PDF-1";
  std::ofstream(folder / "sub" / "hidden.pdf") << "%PDF-2";
  // The first entry is the access time, the second the modification time. The 500'000'000
  // nanoseconds become the ".500" in the expected modifiedAt.
  timespec times[2] = {{1'714'979'289, 500'000'000}, {1'714'979'289, 500'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "SPA.PDF").c_str(), times, 0), 0);
  // The path goes through the JSON writer, so characters that need escaping arrive unchanged; the
  // id is pasted as it is.
  auto trust_args = [&](const std::string& matter_id, const std::string& path) {
    return R"({"matterId":")" + matter_id + R"(","path":)" + json::write(json::Value(path)) + "}";
  };

  EXPECT_EQ(ok("list_matter_files", id_args(id)), "[]") << "no folder yet";
  EXPECT_EQ(error("trust_matter_directory", trust_args(id, (folder / "SPA.PDF").string())),
            "the trusted folder could not be opened: Not a directory");
  EXPECT_EQ(error("trust_matter_directory", trust_args(id, (folder / "missing").string())),
            "the trusted folder could not be opened: No such file or directory");
  EXPECT_EQ(error("trust_matter_directory",
                  R"({"matterId":")" + id + R"(","path":")" + folder.string() + R"(\u0000/sub"})"),
            "the trusted folder could not be opened: the folder's path holds a NUL character");
  // A matter without a trusted folder has no trustedRoot key at all, rather than one holding null.
  EXPECT_EQ(matter(id).find("trustedRoot"), nullptr) << "nothing was recorded";
  // The folder is a good one this time, so the refusal is about the matter.
  EXPECT_EQ(error("trust_matter_directory",
                  trust_args("6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10", folder.string())),
            "cannot trust a directory for a matter that does not exist");

  // The path is kept byte for byte, trailing separator included.
  EXPECT_EQ(ok("trust_matter_directory", trust_args(id, folder.string() + "/")), "null");
  EXPECT_EQ(*matter(id).get("trustedRoot").as_string(), folder.string() + "/");
  // The name keeps its upper-case ending and the kind still comes out as "pdf".
  EXPECT_EQ(
      ok("list_matter_files", id_args(id)),
      R"([{"name":"SPA.PDF","sizeBytes":6,"modifiedAt":"2024-05-06T07:08:09.500Z","kind":"pdf"}])");

  // Trusting another folder replaces the first.
  const fs::path other = scratch_.path() / "other";
  fs::create_directories(other);
  EXPECT_EQ(ok("trust_matter_directory", trust_args(id, other.string())), "null");
  // The new folder is empty, so an empty list proves that SPA.PDF from the first folder is no
  // longer looked at.
  EXPECT_EQ(ok("list_matter_files", id_args(id)), "[]");

  // A folder that went away after it was trusted.
  fs::remove(other);
  // The folder is opened again for each listing. One that was recorded but is gone gives an error,
  // whereas a matter with no folder gives an empty list.
  EXPECT_EQ(error("list_matter_files", id_args(id)),
            "the trusted folder could not be opened: No such file or directory");
  EXPECT_EQ(error("list_matter_files", id_args("6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10")),
            "matter not found: 6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10");
}

TEST_F(MatterCommands, OnlyAFolderThatOpensIsRecorded) {
  const std::string id = create();
  const std::string opened = *matter(id).get("openedOn").as_string();
  const std::string unknown = "6f1c2b8e-3a0e-4f4b-9a53-1c1f0b9d2e10";
  const fs::path folder = scratch_.path() / "Meridian files";
  fs::create_directories(folder);
  auto trust_args = [&](const std::string& matter_id, const std::string& path) {
    return R"({"matterId":")" + matter_id + R"(","path":)" + json::write(json::Value(path)) + "}";
  };
  // Counts the events in the matter's own stream, which shows whether a call recorded anything
  // even when get_matter looks unchanged. The lambda returns a value, so a failed read is noted
  // with EXPECT and counted as 0.
  auto events = [&] {
    auto rows =
        store::read_event_rows(*state_->event_store, domain::matter_stream_id(*Uuid::parse(id)),
                               store::StreamReadRange::all());
    EXPECT_TRUE(rows) << rows.error().message();
    return rows ? rows->size() : 0;
  };

  // The folder is checked before the matter: an unknown matter with a bad
  // folder gets the folder's text.
  EXPECT_EQ(error("trust_matter_directory", trust_args(unknown, (folder / "missing").string())),
            "the trusted folder could not be opened: No such file or directory");
  // A path that is not UTF-8 never reaches the actor, even when it names a
  // real folder (the page cannot send one; this is the body's own guard).
  const std::string not_utf8 = (scratch_.path() / "bad\xff").string();
  // The folder is really made, so that the refusal cannot come from a missing one. The byte 0xff
  // never occurs in UTF-8.
  fs::create_directories(not_utf8);
  auto refused = trust_matter_directory(state_->commands, *Uuid::parse(id), not_utf8);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "the trusted folder could not be opened: the folder's path is not valid UTF-8");
  // Neither the missing folder nor the badly encoded path added an event.
  EXPECT_EQ(events(), 1u) << "only matterCreated";

  // A relative path is kept as sent and resolves against the working folder.
  const std::string relative = fs::relative(folder, fs::current_path()).string();
  // Should the path come out absolute, the rest of the test would say nothing about relative ones.
  ASSERT_FALSE(relative.starts_with("/"));
  std::ofstream(folder / "NDA.docx") << "PK";
  EXPECT_EQ(ok("trust_matter_directory", trust_args(id, relative)), "null");
  EXPECT_EQ(*matter(id).get("trustedRoot").as_string(), relative);
  // Finding the file shows that the relative path leads to the folder made above.
  EXPECT_EQ(
      *json::parse(ok("list_matter_files", id_args(id)))->as_array()->at(0).get("name").as_string(),
      "NDA.docx");

  // Trusting the same folder again is recorded again; the last activity stays.
  EXPECT_EQ(ok("trust_matter_directory", trust_args(id, relative)), "null");
  // One event for the creation and one for each of the two successful calls; the second is
  // recorded although the path is the same.
  EXPECT_EQ(events(), 3u);
  EXPECT_EQ(*matter(id).get("lastActivity").as_string(), opened);
}

TEST_F(MatterCommands, EverythingIsThereAfterARestart) {
  const std::string kept = create();
  // This matter takes the number MAT-2025-002 before it is deleted, which matters for the last
  // check.
  const std::string gone = create();
  ok("edit_matter", R"({"matterId":")" + kept +
                        R"(","details":["Meridian SPA","Meridian Holdings","IN",["IN","SG"]]})");
  ok("close_matter", id_args(kept));
  ok("trust_matter_directory", R"({"matterId":")" + kept + R"(","path":)" +
                                   json::write(json::Value(scratch_.path().string())) + "}");
  ok("delete_matter", id_args(gone));
  // Taken after the last change, so it covers the edit, the closing, the trusted folder and the
  // deletion together.
  const std::string before = ok("list_matters", "{}");

  start();
  // The whole text is compared, so times, status and numbers must come back from the data folder
  // exactly as they were.
  EXPECT_EQ(ok("list_matters", "{}"), before);
  // The numbering still counts the matters that exist.
  const std::string third = create();
  // Two were created and one deleted, so one is left and the next number is 002, the one the
  // deleted matter had.
  EXPECT_EQ(*matter(third).get("matterNumber").as_string(), "MAT-2025-002");
}

}  // namespace
}  // namespace pelr::documents
