// The draft decision: refusals, the order of its checks, the limits at and
// past their bounds, and the one command that may yield no event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/aggregate.h"
#include "domain/decide_test_support.h"
#include "domain/drafting/draft_decisions.h"

namespace pelr::domain::drafting {
namespace {

using testing::at;
using testing::CountingIds;
using testing::id;
using testing::repeat;
using Events = std::vector<DraftEvent>;

const UtcTime kNow = at("2025-06-01T08:00:00Z");
// The tables compare whole messages, so a change of wording, or of a limit quoted in one, has to
// be made here as well.
const std::string kNotFound = "this draft does not exist";
const std::string kNoSection = "this section does not exist on the draft";
const std::string kEmptyTitle = "a draft title must not be empty";
const std::string kLongTitle = "a draft title must be at most 200 characters";
const std::string kEmptySectionTitle = "a section title must not be empty";
const std::string kLongSectionTitle = "a section title must be at most 200 characters";
const std::string kEmptyBrief = "a section brief must not be empty";
const std::string kLongBrief = "a section brief must be at most 20000 characters";
const std::string kLongDraftBrief =
    "a draft brief must be at most 100000 characters \u2014 attach long source material as a "
    "document instead";
const std::string kEmptyText =
    "a section's text must not be empty \u2014 remove the section instead";

// The section that the live history lists. Its id is id(10); the tests use id(11) for a section
// that doesn't exist.
const DraftSection kSection{id(10), "Definitions", "Define the terms."};
const Events kNone{};
const Events kLive{Created{id(1), "Lease"}, SectionAdded{kSection}, SectionStarted{id(10)},
                   SectionDrafted{id(10), "Text."}};
// Still has its section in the history, so a section command refused with kNotFound shows that the
// draft's own existence is checked before the section's.
const Events kDeleted{Created{id(1), "Lease"}, SectionAdded{kSection}, Deleted{kNow}};
// The draft lives on but its section is gone, which must lead to kNoSection and not to kNotFound.
const Events kSectionRemoved{Created{id(1), "Lease"}, SectionAdded{kSection},
                             SectionRemoved{id(10)}};

using Case = testing::DecisionCase<DraftAggregate, DraftCommand>;

// Every accepted AddSection here gets id(90), the first id the source hands
// out; nothing else draws an id.
void run(const std::vector<Case>& cases) {
  testing::expect_decisions(cases, [](const DraftAggregate& state, const DraftCommand& command) {
    // Made anew for each decision, so the first id drawn is id(90) in every row, whatever rows
    // come before it.
    CountingIds ids;
    auto decided = decide_draft_command(state, command, ids.source());
    // A refused AddSection must leave the count at 0, so the id may be drawn only after all the
    // checks have passed.
    EXPECT_EQ(ids.drawn, decided && std::holds_alternative<AddSection>(command) ? 1 : 0);
    return decided;
  });
}

TEST(DraftDecision, Create) {
  auto created = [](std::string title) { return Events{Created{id(1), title}}; };
  // The limit counts characters, not bytes: 200 accented letters take 400 bytes in UTF-8 and pass.
  // A title is refused when it is nothing but blanks, but an accepted one is stored untrimmed. The
  // last row creates over a live draft and succeeds, so this decision does not guard against
  // creating twice.
  run({
      {"three blanks", kNone, CreateDraft{id(1), "   "}, {}, kEmptyTitle},
      {"empty", kNone, CreateDraft{id(1), ""}, {}, kEmptyTitle},
      {"kept with its blanks", kNone, CreateDraft{id(1), " x "}, created(" x "), ""},
      {"200 accented letters", kNone, CreateDraft{id(1), repeat("\u00e9", 200)},
       created(repeat("\u00e9", 200)), ""},
      {"201 characters", kNone, CreateDraft{id(1), repeat("t", 201)}, {}, kLongTitle},
      {"201 four-byte characters",
       kNone,
       CreateDraft{id(1), repeat("\U0001f4dc", 201)},
       {},
       kLongTitle},
      {"the state is not looked at", kLive, CreateDraft{id(1), "Lease"}, created("Lease"), ""},
  });
}

TEST(DraftDecision, SetBrief) {
  // Unlike a section's brief, the draft's brief may be empty or blank, and either is recorded as
  // given. The deleted draft gets an overlong brief to show that existence is checked first. At
  // the bound, 100000 two-byte letters make 200000 bytes and still pass.
  run({
      {"no stream", kNone, SetDraftBrief{"b"}, {}, kNotFound},
      {"existence before length", kDeleted, SetDraftBrief{repeat("b", 100001)}, {}, kNotFound},
      {"100000 characters",
       kLive,
       SetDraftBrief{repeat("\u00e9", 100000)},
       {BriefSet{repeat("\u00e9", 100000)}},
       ""},
      {"100001 characters", kLive, SetDraftBrief{repeat("b", 100001)}, {}, kLongDraftBrief},
      {"empty", kLive, SetDraftBrief{""}, {BriefSet{""}}, ""},
      {"blank", kLive, SetDraftBrief{" \n"}, {BriefSet{" \n"}}, ""},
  });
}

TEST(DraftDecision, AddSection) {
  // Expects id(90), the first id that run() lets a decision draw.
  auto added = [](std::string title, std::string brief) {
    return Events{SectionAdded{{id(90), title, brief}}};
  };
  // The checks go in a fixed order: draft, blank title, title length, blank brief, brief length. A
  // row that breaks two rules at once shows which comes first; the title of 201 with an empty
  // brief reports the title. No-break spaces count as blank. Equal title and brief are no ground
  // for refusal, since sections are told apart by id.
  run({
      {"no stream", kNone, AddSection{"T", "B"}, {}, kNotFound},
      {"deleted, blank title", kDeleted, AddSection{"", ""}, {}, kNotFound},
      {"blank title before long brief",
       kLive,
       AddSection{" ", repeat("b", 20001)},
       {},
       kEmptySectionTitle},
      {"title of line feeds", kLive, AddSection{"\n\n", "B"}, {}, kEmptySectionTitle},
      {"title of 201", kLive, AddSection{repeat("t", 201), ""}, {}, kLongSectionTitle},
      {"brief of tabs", kLive, AddSection{"T", "\t\t"}, {}, kEmptyBrief},
      {"brief of no-break spaces", kLive, AddSection{"T", "\u00a0\u00a0"}, {}, kEmptyBrief},
      {"brief of 20001", kLive, AddSection{"T", repeat("b", 20001)}, {}, kLongBrief},
      {"title 200, brief 20000", kLive, AddSection{repeat("t", 200), repeat("\u4e2d", 20000)},
       added(repeat("t", 200), repeat("\u4e2d", 20000)), ""},
      {"the same title and brief as a listed section", kLive,
       AddSection{"Definitions", "Define the terms."}, added("Definitions", "Define the terms."),
       ""},
  });
}

TEST(DraftDecision, RemoveAndEditSection) {
  const Uuid s = id(10);
  // The section's existence is checked after the draft's and before the new title and brief, so
  // id(11) with an empty title yields kNoSection. From there the order is that of AddSection, and
  // U+3000 counts as blank too. An edit that changes nothing still yields its event. Removing a
  // section a second time is refused, unlike deleting a draft a second time.
  run({
      {"remove, no stream", kNone, RemoveSection{s}, {}, kNotFound},
      {"remove, deleted", kDeleted, RemoveSection{s}, {}, kNotFound},
      {"remove, unknown", kLive, RemoveSection{id(11)}, {}, kNoSection},
      {"remove, removed earlier", kSectionRemoved, RemoveSection{s}, {}, kNoSection},
      {"remove", kLive, RemoveSection{s}, {SectionRemoved{s}}, ""},
      {"edit, no stream", kNone, EditSection{s, "", ""}, {}, kNotFound},
      {"edit, unknown section with an empty title",
       kLive,
       EditSection{id(11), "", ""},
       {},
       kNoSection},
      {"edit, blank title before blank brief",
       kLive,
       EditSection{s, " ", " "},
       {},
       kEmptySectionTitle},
      {"edit, title of 201", kLive, EditSection{s, repeat("t", 201), "B"}, {}, kLongSectionTitle},
      {"edit, blank brief", kLive, EditSection{s, "T", "\u3000"}, {}, kEmptyBrief},
      {"edit, brief of 20001", kLive, EditSection{s, "T", repeat("b", 20001)}, {}, kLongBrief},
      {"edit, unchanged",
       kLive,
       EditSection{s, "Definitions", "Define the terms."},
       {SectionEdited{s, "Definitions", "Define the terms."}},
       ""},
      {"edit, at the limits",
       kLive,
       EditSection{s, repeat("t", 200), repeat("b", 20000)},
       {SectionEdited{s, repeat("t", 200), repeat("b", 20000)}},
       ""},
  });
}

TEST(DraftDecision, EditSectionTextAndDelete) {
  const Uuid s = id(10);
  // Three times the limit of a draft brief, so a bound borrowed from there would make the row
  // fail.
  const std::string long_text = repeat("w", 300000);
  // Deleting a draft that was never created, or is already deleted, succeeds with an empty event
  // list, so a repeated delete is harmless and a caller can't count on a first event. Text is
  // refused when blank, but otherwise stored with its outer blanks.
  run({
      {"text, no stream", kNone, EditSectionText{s, "x", kNow}, {}, kNotFound},
      {"text, deleted", kDeleted, EditSectionText{s, "", kNow}, {}, kNotFound},
      {"text, unknown section, blank text",
       kLive,
       EditSectionText{id(11), " ", kNow},
       {},
       kNoSection},
      {"text of blanks", kLive, EditSectionText{s, " \t\n ", kNow}, {}, kEmptyText},
      {"text with no upper limit",
       kLive,
       EditSectionText{s, long_text, kNow},
       {SectionTextEdited{s, long_text, kNow}},
       ""},
      {"text kept with its blanks",
       kLive,
       EditSectionText{s, " x\n", kNow},
       {SectionTextEdited{s, " x\n", kNow}},
       ""},
      {"delete, never created", kNone, DeleteDraft{kNow}, {}, ""},
      {"delete, deleted", kDeleted, DeleteDraft{kNow}, {}, ""},
      {"delete", kLive, DeleteDraft{kNow}, {Deleted{kNow}}, ""},
  });
}

TEST(DraftDecision, EveryCommandButCreateAndDeleteFailsOnADeletedDraft) {
  const auto state = fold<DraftAggregate>(kDeleted);
  // CreateDraft is left out because it ignores the state, DeleteDraft because it succeeds with no
  // event. All the values here are valid, so nothing but the deletion can cause the refusal.
  const std::vector<DraftCommand> commands{SetDraftBrief{"b"}, AddSection{"T", "B"},
                                           RemoveSection{id(10)}, EditSection{id(10), "T", "B"},
                                           EditSectionText{id(10), "x", kNow}};
  for (const auto& command : commands) {
    auto decided = decide_draft_command(state, command);
    ASSERT_FALSE(decided);
    EXPECT_TRUE(decided.error().is(DraftError::kNotFound));
  }
}

TEST(DraftDecision, TwoEqualSectionsGetTheirOwnIds) {
  auto state = fold<DraftAggregate>(kLive);
  for (int i = 0; i < 2; ++i) {
    // Passes no id source, so the ids come from the function's default one and not from
    // CountingIds.
    auto decided = decide_draft_command(state, AddSection{"Term", "State the term."});
    ASSERT_TRUE(decided);
    // Applied before the next round, so the second AddSection is decided with its twin already
    // listed.
    for (const auto& e : *decided) state.apply(e);
  }
  // One section comes from kLive and two from the loop, which puts the new ones at indexes 1 and
  // 2.
  ASSERT_EQ(state.sections.size(), 3u);
  EXPECT_NE(state.sections[1].id, state.sections[2].id);
  // The default source hands out version 4 UUIDs, the random kind.
  EXPECT_EQ(state.sections[2].id.version(), 4);
  EXPECT_TRUE(find_section(state.sections, state.sections[1].id));
  EXPECT_FALSE(find_section(state.sections, id(11)));
}

TEST(DraftDecision, MessagesOfEveryVariant) {
  // Pairs each variant with its text. A new DraftError needs a row here, as the loop checks
  // nothing beyond this list.
  const std::vector<std::pair<DraftError, std::string>> expected{
      {DraftError::kEmptyTitle, kEmptyTitle},
      {DraftError::kTitleTooLong, kLongTitle},
      {DraftError::kEmptySectionTitle, kEmptySectionTitle},
      {DraftError::kSectionTitleTooLong, kLongSectionTitle},
      {DraftError::kEmptyBrief, kEmptyBrief},
      {DraftError::kBriefTooLong, kLongBrief},
      {DraftError::kDocumentBriefTooLong, kLongDraftBrief},
      {DraftError::kEmptyText, kEmptyText},
      {DraftError::kNotFound, kNotFound},
      {DraftError::kSectionNotFound, kNoSection},
  };
  for (const auto& [error, text] : expected) EXPECT_EQ(draft_error_message(error), text);

  // The validators can also be called by themselves, without a draft, and accept values exactly at
  // the limit: 200 for a title, 20000 for a brief.
  EXPECT_TRUE(validate_section_title(repeat("t", 200)));
  EXPECT_TRUE(validate_section_brief(repeat("b", 20000)));
  // One character past the limit is enough for a refusal, and the error carries the variant, not
  // just a text.
  auto refused = validate_section_brief(repeat("b", 20001));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(DraftError::kBriefTooLong));
}

}  // namespace
}  // namespace pelr::domain::drafting
