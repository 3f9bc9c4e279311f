// list_activity against a running application: what each stored event
// becomes on the list, what never appears, and the order and cap.

#include "settings/activity.h"

#include <gtest/gtest.h>

#include "actors/command_messages.h"
#include "base/json/value.h"
#include "domain/chat/chat_event.h"
#include "domain/chat/scope_event.h"
#include "domain/documents/document_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/matters/matter_event.h"
#include "domain/tabular/table_event.h"
#include "settings_fixture.h"
#include "store/append.h"

namespace pelr::settings {
namespace {

using testing::SettingsApp;

using ActivityCommand = SettingsApp;

namespace matters = domain::matters;
namespace documents = domain::documents;
namespace drafting = domain::drafting;
namespace chat = domain::chat;

// One line per entry: kind, then "|subject" and "@matter" when present.
std::vector<std::string> lines(const std::string& answer) {
  // The helper returns a value, so gtest's ASSERT macros, which need a void function, cannot be
  // used here. EXPECT records the failure with the raw answer, and the early return keeps the loop
  // from reading through a null array.
  std::vector<std::string> out;
  auto parsed = json::parse(answer);
  EXPECT_TRUE(parsed && parsed->as_array()) << answer;
  if (!parsed || !parsed->as_array()) return out;
  for (const json::Value& entry : *parsed->as_array()) {
    // An entry must carry a string kind, since the pointer is read without a check. The subject
    // and the matter are optional: a missing one gives a null pointer and its part is left out, so
    // a closed matter becomes "matterClosed@<id>" and a created draft "draftCreated|Reply@<id>".
    std::string line = *entry.get("kind").as_string();
    if (const std::string* subject = entry.get("subject").as_string()) line += "|" + *subject;
    if (const std::string* matter = entry.get("matterId").as_string()) line += "@" + *matter;
    out.push_back(line);
  }
  return out;
}

// Adds a way to write events straight into the store, past the commands, so a test can choose
// stream names and event sequences freely.
class ActivityList : public ActivityCommand {
 protected:
  // The codec must be named at the call, as the event type hangs on it and cannot be deduced. In
  // return the caller can pass a plain braced list of events. The stream name is given whole,
  // prefix included.
  template <class Codec>
  void append(const std::string& stream, std::vector<typename Codec::Event> events) {
    std::vector<store::NewEvent<typename Codec::Event>> batch;
    for (auto& event : events) {
      // Each event gets its own new id, so a vector of equal events still makes distinct
      // envelopes.
      batch.push_back(store::build_event_envelope<Codec>(Uuid::new_v4(), std::nullopt, std::nullopt,
                                                         std::move(event)));
    }
    // Any version is accepted, so a test need not keep track of how long the stream already is.
    auto stored = store::append_to_stream<Codec>(*state().event_store, stream,
                                                 store::ExpectedVersion::any(), std::move(batch));
    // A failed ASSERT leaves this helper but not the test that called it. The test is marked
    // failed and runs on.
    ASSERT_TRUE(stored) << stored.error().message();
  }
};

TEST_F(ActivityList, AMattersLifeNewestFirst) {
  // With nothing stored the answer is an empty array, not null.
  EXPECT_EQ(ok("list_activity", "{}"), "[]");
  using matters::Jurisdiction;
  auto id = actors::ask_command(state().commands,
                                actors::CreateMatter{.title = "Meridian",
                                                     .client = "Client",
                                                     .governing_law = Jurisdiction::kIndia,
                                                     .jurisdictions = {Jurisdiction::kIndia}});
  ASSERT_TRUE(id);
  // The edit changes the title after creation. The list below must still show "Meridian" on the
  // created entry, so a subject comes from the event itself and not from the matter's present
  // state.
  ASSERT_TRUE(actors::ask_command(
      state().commands,
      actors::EditMatter{
          *id, "Meridian II", "Client", Jurisdiction::kIndia, {Jurisdiction::kIndia}}));
  ASSERT_TRUE(actors::ask_command(state().commands, actors::CloseMatter{*id}));
  // This is the newest stored event, so if settings were listed it would stand first in the answer
  // below.
  ASSERT_EQ(ok("set_model_tier", R"({"tier":"online"})"), "null");  // never listed

  const std::string m = "@" + id->to_string();
  const std::string answer = ok("list_activity", "{}");
  EXPECT_EQ(lines(answer),
            (std::vector<std::string>{"matterClosed" + m, "matterEdited|Meridian II" + m,
                                      "matterCreated|Meridian" + m}));
  // Members in their order, the time in UTC.
  auto first = json::parse(answer)->as_array()->front();
  std::vector<std::string> keys;
  for (const auto& [key, value] : *first.as_object()) keys.push_back(key);
  // The first entry is the closing, which has no subject, and the key is left out rather than sent
  // as null. Comparing vectors also pins the order of the keys.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "matterId", "kind", "at"}));
  EXPECT_TRUE(first.get("at").as_string()->ends_with("Z"));
}

// The streams are written one after another and the expected list is the exact reverse: 3 matter,
// 3 document, 10 draft and 2 chat events make 18 entries, read from the last append back to the
// first.
TEST_F(ActivityList, EveryEventOfTheFourStreamKindsAndNothingElse) {
  const Uuid matter = Uuid::new_v4();
  const Uuid document = Uuid::new_v4();
  const Uuid draft = Uuid::new_v4();
  const Uuid section = Uuid::new_v4();
  const std::string m = "@" + matter.to_string();

  append<matters::MatterEventCodec>("matter-" + matter.to_string(),
                                    {matters::DirectoryTrusted{.path = "/cases/meridian"}});
  // The part after the prefix is not a uuid. Such events are still listed, but without a matter
  // id.
  append<matters::MatterEventCodec>("matter-not-a-uuid", {matters::Reopened{}, matters::Deleted{}});
  // Attached names the matter, and its entry alone among these three shows one. The document's own
  // id is not put in the matter's place.
  append<documents::DocumentEventCodec>(
      "document-" + document.to_string(),
      {documents::Attached{.document_id = document, .matter_id = matter, .title = "Lease.pdf"},
       documents::Extracted{.document_id = document,
                            .extraction = {.outcome = documents::NoTextLayerOutcome{}}},
       documents::Detached{.document_id = document}});
  // As with documents, the matter shows only on the event that carries it, here Created.
  // SectionTextEdited is listed as sectionFilledIn, and the brief, the section texts and the error
  // do not appear as subjects.
  append<drafting::DraftEventCodec>(
      "draft-" + draft.to_string(),
      {drafting::Created{.matter_id = matter, .title = "Reply"}, drafting::BriefSet{.brief = "b"},
       drafting::SectionAdded{.section = {.id = section, .title = "Facts"}},
       drafting::SectionEdited{.section_id = section, .title = "The facts"},
       drafting::SectionStarted{.section_id = section},
       drafting::SectionDrafted{.section_id = section, .text = "t"},
       drafting::SectionTextEdited{.section_id = section, .text = "u"},
       drafting::SectionFailed{.section_id = section, .error = "e"},
       drafting::SectionRemoved{.section_id = section}, drafting::Deleted{}});
  // Both chat events come out as chatTurn, with the matter taken from the stream name. The
  // expected lines have no subject, so the question's text stays off the list.
  append<chat::ChatEventCodec>(
      "chat-" + matter.to_string(),
      {chat::TurnAppended{.content = "secret question"}, chat::ThreadDeleted{}});
  // Scope, table and settings events are never listed.
  append<chat::ScopeEventCodec>("scope-" + matter.to_string(),
                                {chat::ScopeChanged{.document_ids = {document}}});
  append<domain::tabular::TableEventCodec>(
      "table-" + Uuid::new_v4().to_string(),
      {domain::tabular::Created{.matter_id = matter, .name = "T"}});
  ASSERT_EQ(ok("set_corpus_mode", R"({"mode":"bringYourOwn"})"), "null");

  EXPECT_EQ(lines(ok("list_activity", "{}")),
            (std::vector<std::string>{
                "chatTurn" + m, "chatTurn" + m, "draftDeleted", "sectionRemoved", "sectionFailed",
                "sectionFilledIn", "sectionDrafted", "sectionStarted", "sectionEdited|The facts",
                "sectionAdded|Facts", "draftBriefSet", "draftCreated|Reply" + m, "documentDetached",
                "documentRead", "documentAttached|Lease.pdf" + m, "matterDeleted", "matterReopened",
                "folderTrusted|/cases/meridian" + m}));
}

TEST_F(ActivityList, EntriesOfOneInstantKeepTheGatheringOrderAndTheNewest200Stay) {
  // With the clock stopped the events share one time, so time cannot decide their order.
  clock_.freeze();
  const Uuid matter = Uuid::new_v4();
  // The chat stream is written first, yet matter streams are gathered first.
  append<chat::ChatEventCodec>("chat-" + matter.to_string(),
                               std::vector<chat::ChatEvent>(150, chat::TurnAppended{}));
  // 150 chat turns and 120 matter events make 270, more than the list holds, so the cap has to cut
  // some.
  append<matters::MatterEventCodec>("matter-" + matter.to_string(),
                                    std::vector<matters::MatterEvent>(120, matters::Reopened{}));
  const std::vector<std::string> listed = lines(ok("list_activity", "{}"));
  // The size must be right before going on, because the iterators below step 120 entries into the
  // list.
  ASSERT_EQ(listed.size(), kActivityLimit);
  EXPECT_EQ(
      std::count(listed.begin(), listed.begin() + 120, "matterReopened@" + matter.to_string()),
      120);
  // The 120 matter entries come first and leave room for 80 chat turns out of 150, so the cut
  // falls on the kind gathered later.
  EXPECT_EQ(std::count(listed.begin() + 120, listed.end(), "chatTurn@" + matter.to_string()), 80);
}

TEST(ActivityStreamIds, TheUuidAfterThePrefix) {
  const std::string id = "0b5b3f8e-8f0e-4c1a-9d2e-3f4a5b6c7d8e";
  EXPECT_EQ(uuid_from_stream_id("matter-" + id, "matter-")->to_string(), id);
  EXPECT_EQ(uuid_from_stream_id("chat-" + id, "matter-"), std::nullopt);
  // One extra character after the prefix spoils the uuid: the whole rest of the name has to parse,
  // not just its end.
  EXPECT_EQ(uuid_from_stream_id("matter-x" + id, "matter-"), std::nullopt);
  EXPECT_EQ(uuid_from_stream_id("matter-", "matter-"), std::nullopt);
}

}  // namespace
}  // namespace pelr::settings
