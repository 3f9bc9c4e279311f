// Draft requests through the command actor: drafts and sections by decision,
// section outcomes at the stream's head, and the draft rows that follow.

#include "command_test_support.h"
#include "domain/drafting/draft_event.h"
#include "domain/stream_ids.h"
#include "readmodel/draft_queries.h"

namespace pelr::actors::testing {
namespace {

namespace drafting = domain::drafting;

// Sends draft and section requests to the command actor and checks the reply, the draft's event
// stream and the read-model row against each other. User edits are decided against the draft's
// current state and can be refused, while RecordSection outcomes are appended whatever that state
// is, even to a deleted or unknown draft. Event counts and versions therefore depend on the exact
// order of the requests in each test. The last test breaks a read table to show that the events
// survive and a rebuild restores the rows.
class DraftCommands : public CommandWorkspace {
 protected:
  std::vector<store::StoredEvent<drafting::DraftEvent>> draft_events(const Uuid& id) {
    return events<drafting::DraftEventCodec>(domain::draft_stream_id(id));
  }

  // A failed query is reported as a test failure here, so nullopt without one means that the draft
  // has no row.
  std::optional<readmodel::DraftWithContent> row(const Uuid& id) {
    auto loaded = readmodel::load_draft_with_sections(*pool_, id);
    EXPECT_TRUE(loaded) << loaded.error().message();
    return loaded.value_or(std::nullopt);
  }

  Uuid matter_ = Uuid::new_v4();  // no matter needed
};

TEST_F(DraftCommands, CreateAndAddSectionReplyWhatWasStored) {
  Result<readmodel::Draft> draft = send(CreateDraft{matter_, "Advice memo"});
  ASSERT_TRUE(draft) << draft.error().message();
  auto stored = draft_events(draft->id);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "draft");
  // The expected times come from the stored event and not from the clock, so the reply must carry
  // what was really written.
  EXPECT_EQ(*draft, (readmodel::Draft{.id = draft->id,
                                      .matter_id = matter_,
                                      .title = "Advice memo",
                                      .brief = std::nullopt,
                                      .sections = {},
                                      .created_at = stored[0].created_utc,
                                      .updated_at = stored[0].created_utc}));
  EXPECT_EQ(row(draft->id)->draft, *draft);

  // Equal titles and briefs are no duplicate: each request adds a section with its own id, listed
  // in the order added.
  Result<drafting::DraftSection> first = send(AddSection{draft->id, "Facts", "Set out the facts"});
  Result<drafting::DraftSection> second = send(AddSection{draft->id, "Facts", "Set out the facts"});
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->id, second->id);
  // Index 0 is the draft's creation, so the first added section is at 1.
  EXPECT_EQ(draft_events(draft->id)[1].data, drafting::DraftEvent(drafting::SectionAdded{*first}));
  EXPECT_EQ(row(draft->id)->draft.sections, (std::vector<drafting::DraftSection>{*first, *second}));
}

TEST_F(DraftCommands, EditsAreStampedByTheActorAndFollowedByTheRows) {
  Uuid draft = send(CreateDraft{matter_, "Memo"})->id;
  Uuid section = send(AddSection{draft, "Facts", "Brief"})->id;
  // The outer spaces are trimmed on the way in; the row below holds "For the board".
  ASSERT_TRUE(send(SetDraftBrief{draft, "  For the board  "}));
  ASSERT_TRUE(send(EditSection{draft, section, "Background", "New brief"}));
  // Moves time on from the creation, so a stamp reused from an earlier event couldn't equal now().
  clock_.advance(3s);
  ASSERT_TRUE(send(EditSectionText{draft, section, "The lease began in 2020."}));
  auto text_edit = std::get<drafting::SectionTextEdited>(draft_events(draft).back().data);
  EXPECT_EQ(text_edit.edited_at, now());

  auto loaded = row(draft);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->draft.brief, "For the board");
  EXPECT_EQ(loaded->draft.sections[0].title, "Background");
  ASSERT_EQ(loaded->contents.size(), 1u);
  EXPECT_EQ(loaded->contents[0].text, "The lease began in 2020.");

  ASSERT_TRUE(send(RemoveSection{draft, section}));
  EXPECT_TRUE(row(draft)->draft.sections.empty());

  clock_.advance(3s);
  ASSERT_TRUE(send(DeleteDraft{draft}));
  EXPECT_EQ(std::get<drafting::Deleted>(draft_events(draft).back().data).deleted_at, now());
  EXPECT_FALSE(row(draft));
  // Taken after the first deletion, so the repeated one below must succeed without adding to it.
  std::size_t count = draft_events(draft).size();
  ASSERT_TRUE(send(DeleteDraft{draft}));           // already deleted: no event
  ASSERT_TRUE(send(DeleteDraft{Uuid::new_v4()}));  // never created: no event
  EXPECT_EQ(draft_events(draft).size(), count);
}

TEST_F(DraftCommands, Refusals) {
  Uuid draft = send(CreateDraft{matter_, "Memo"})->id;
  Uuid deleted = send(CreateDraft{matter_, "Old"})->id;
  ASSERT_TRUE(send(DeleteDraft{deleted}));
  Uuid section = send(AddSection{draft, "t", "b"})->id;
  // The setup has to come first: expect_refusals compares the event count of the whole log before
  // and after its requests, so each must be refused without an append.
  expect_refusals({
      {"blank title",
       [&] {
         return without_value(send(CreateDraft{matter_, "   "}));
       },
       "a draft title must not be empty"},
      {"brief of a deleted draft",
       [&] {
         return send(SetDraftBrief{deleted, "b"});
       },
       "this draft does not exist"},
      {"blank section title",
       [&] {
         return without_value(send(AddSection{draft, "", "b"}));
       },
       "a section title must not be empty"},
      {"edit a missing section",
       [&] {
         // The title is blank as well, but the missing section is what gets reported.
         return send(EditSection{draft, Uuid::new_v4(), "", ""});
       },
       "this section does not exist on the draft"},
      {"blank text",
       [&] {
         return send(EditSectionText{draft, section, " \n"});
       },
       "a section's text must not be empty \u2014 remove the section instead"},
  });
}

TEST_F(DraftCommands, SectionOutcomesAreAppendedInAnyStateAndFollowedByTheRows) {
  Uuid draft = send(CreateDraft{matter_, "Memo"})->id;
  Uuid section = send(AddSection{draft, "Facts", "Brief"})->id;
  ASSERT_TRUE(send(RecordSection{draft, drafting::SectionStarted{section}}));
  ASSERT_TRUE(send(RecordSection{draft, drafting::SectionDrafted{section, "Drafted text"}}));
  // Versions start at 0: created 0, section added 1, started 2, drafted 3.
  EXPECT_EQ(draft_events(draft).back().version, 3u);
  auto contents = row(draft)->contents;
  // Started and drafted name the same section, so they end in one content entry holding the latest
  // state.
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents[0].state, domain::GenerationState::kDone);
  EXPECT_EQ(contents[0].text, "Drafted text");

  // No stream yet: the outcome begins it. A deleted draft still takes one.
  Uuid unknown = Uuid::new_v4();
  // The section id belongs to the other draft; the outcome is appended without checking it.
  ASSERT_TRUE(send(RecordSection{unknown, drafting::SectionFailed{section, "timeout"}}));
  EXPECT_EQ(draft_events(unknown).size(), 1u);
  ASSERT_TRUE(send(DeleteDraft{draft}));
  ASSERT_TRUE(send(RecordSection{draft, drafting::SectionStarted{Uuid::new_v4()}}));
  // The four events up to version 3, then the deletion and the late start: six.
  EXPECT_EQ(draft_events(draft).size(), 6u);
}

TEST_F(DraftCommands, AFailedRowUpdateIsLoggedWithTheDraft) {
  // Removes just the sections' table. Exactly one error may be logged for the two requests below,
  // so creating the draft must not log one as well.
  read_model_sql("DROP TABLE draft_sections");
  Uuid draft = send(CreateDraft{matter_, "Memo"})->id;
  ASSERT_TRUE(send(AddSection{draft, "Facts", "Brief"}));
  expect_failed_row_update(kRowUpdateFailed, "draft_id", draft, "no such table: draft_sections");
  EXPECT_EQ(draft_events(draft).size(), 2u);
  ASSERT_TRUE(rebuild());
  // The section is back, so the rebuild has recreated the dropped table and filled it from the two
  // stored events.
  EXPECT_EQ(row(draft)->draft.sections.size(), 1u);
}

}  // namespace
}  // namespace pelr::actors::testing
