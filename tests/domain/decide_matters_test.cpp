// The matter decision: every refusal, the order of its checks, and the
// commands that yield no event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/aggregate.h"
#include "domain/decide_test_support.h"
#include "domain/matters/matter_decisions.h"

namespace pelr::domain::matters {
namespace {

using testing::at;
using testing::id;
using J = Jurisdiction;
using Events = std::vector<MatterEvent>;

// Runs matter commands through decide_matter_command and checks either the refusal text or the
// events that come back. Most tests are tables: run() hands the rows to expect_decisions, which
// folds each row's history into a MatterAggregate before deciding. A row with no events and an
// empty refusal means the command is accepted and changes nothing. The last two tests leave the
// tables: one carries a single state through a chain of commands, the other looks at error
// variants and payloads.
const UtcTime kOpened = at("2025-03-01T09:00:00Z");
// Differs from kOpened, which stamps the histories, so an event that took its time from the state
// instead of the command would fail the comparison.
const UtcTime kLater = at("2025-04-02T10:30:00.250Z");

// Serves both as the first event of each non-empty history and as the event that create() must
// yield. Its values have to agree with create() and same_details(); if they drift apart, the rows
// expecting no change start to see one.
MatterCreated created() {
  return {id(1),      "MAT-2025-001",      "Share purchase",
          "Acme Ltd", J::kEnglandAndWales, {J::kEnglandAndWales, J::kIreland},
          kOpened};
}

// The list comes before the governing law in the parameters but after it in the command, so the
// initialiser swaps them.
CreateMatter create(std::vector<J> jurisdictions, J governing_law) {
  return {id(1),         "MAT-2025-001", "Share purchase", "Acme Ltd",
          governing_law, jurisdictions,  kOpened};
}

// The client is fixed here; a test that needs another one overwrites the field afterwards.
EditMatterDetails edit(std::string title, std::vector<J> jurisdictions, J governing_law) {
  return {title, "Acme Ltd", governing_law, jurisdictions, kLater};
}

// Matches created() in every detail and differs only in carrying kLater, so a row expecting no
// event also shows that the time of an edit is not a change by itself.
EditMatterDetails same_details() {
  return edit("Share purchase", {J::kEnglandAndWales, J::kIreland}, J::kEnglandAndWales);
}

// The histories the commands meet.
const Events kNone{};
// created() reads kOpened, and constants in one file are initialised from top to bottom, so the
// histories must stay below the two times.
const Events kActive{created()};
const Events kClosed{created(), Closed{kOpened}};
const Events kReopened{created(), Closed{kOpened}, Reopened{kOpened}};
// The decision treats this history like an empty one: editing is refused as missing, and creating
// is accepted.
const Events kDeleted{created(), Deleted{kOpened}};
const Events kTrusted{created(), DirectoryTrusted{"/matters/acme", kOpened}};

using Case = testing::DecisionCase<MatterAggregate, MatterCommand>;

// Each row is decided on its own freshly folded state, so the rows do not depend on their order.
void run(const std::vector<Case>& cases) {
  testing::expect_decisions(cases, [](const MatterAggregate& state, const MatterCommand& command) {
    return decide_matter_command(state, command);
  });
}

// Existence is checked first, then an empty list, then whether the list holds the governing law.
// The "empty list" row breaks both jurisdiction rules, since India is not in an empty list either,
// and its message shows which one is tested first.
TEST(MatterDecision, Create) {
  const std::string kNoneInScope = "a matter must have at least one in-scope jurisdiction";
  const std::string kOutOfScope = "governingLaw must be one of the matter's in-scope jurisdictions";
  run({
      {"fields copied unchanged",
       kNone,
       create({J::kEnglandAndWales, J::kIreland}, J::kEnglandAndWales),
       {created()},
       ""},
      {"repeated codes kept in order",
       kNone,
       create({J::kIreland, J::kIndia, J::kIreland}, J::kIreland),
       {MatterCreated{id(1),
                      "MAT-2025-001",
                      "Share purchase",
                      "Acme Ltd",
                      J::kIreland,
                      {J::kIreland, J::kIndia, J::kIreland},
                      kOpened}},
       ""},
      {"empty list", kNone, create({}, J::kIndia), {}, kNoneInScope},
      {"governing law outside the list",
       kNone,
       create({J::kEnglandAndWales, J::kIreland}, J::kIndia),
       {},
       kOutOfScope},
      {"an existing matter comes before the jurisdictions",
       kActive,
       create({}, J::kIndia),
       {},
       "matter already exists"},
      {"a closed matter exists",
       kClosed,
       create({J::kIreland}, J::kIreland),
       {},
       "matter already exists"},
      {"a deleted matter can be created again",
       kDeleted,
       create({J::kEnglandAndWales, J::kIreland}, J::kEnglandAndWales),
       {created()},
       ""},
  });
}

// Existence is the one condition here. Unlike an edit, the command is not compared with the
// current state, so trusting the same path twice yields a second event.
TEST(MatterDecision, TrustDirectory) {
  const std::string kMissing = "cannot trust a directory for a matter that does not exist";
  // Carries kLater while the event inside kTrusted carries kOpened, so the repeated-path row also
  // proves that the new event takes the command's time.
  const DirectoryTrusted trusted{"/matters/acme", kLater};
  run({
      {"never created", kNone, TrustDirectory{"/matters/acme", kLater}, {}, kMissing},
      {"deleted", kDeleted, TrustDirectory{"/matters/acme", kLater}, {}, kMissing},
      {"active", kActive, TrustDirectory{"/matters/acme", kLater}, {trusted}, ""},
      {"closed", kClosed, TrustDirectory{"/matters/acme", kLater}, {trusted}, ""},
      {"the same path again", kTrusted, TrustDirectory{"/matters/acme", kLater}, {trusted}, ""},
      {"an empty path is not examined",
       kActive,
       TrustDirectory{"", kLater},
       {DirectoryTrusted{"", kLater}},
       ""},
  });
}

// An edit obeys the same two jurisdiction rules as a creation, after the existence check. Details
// equal to the current ones are accepted with no event, and a closed matter is treated like an
// active one.
TEST(MatterDecision, EditDetails) {
  const std::string kMissing = "cannot edit a matter that does not exist";
  // An accepted edit must record all the details and the time, not just the field that differs, so
  // the expected event is copied from the whole command.
  auto edited = [](EditMatterDetails e) {
    return DetailsEdited{e.title, e.client, e.governing_law, e.jurisdictions, e.edited_at};
  };
  // Holds the same two codes as created(), swapped. The lists are compared in sequence, not as
  // sets, so this counts as a change.
  const auto reordered =
      edit("Share purchase", {J::kIreland, J::kEnglandAndWales}, J::kEnglandAndWales);
  // Together with the recased title below, this pins an exact text comparison: nothing is trimmed
  // and letter case is not folded.
  const auto retitled =
      edit("Share purchase ", {J::kEnglandAndWales, J::kIreland}, J::kEnglandAndWales);
  const auto recased =
      edit("share purchase", {J::kEnglandAndWales, J::kIreland}, J::kEnglandAndWales);
  auto client_changed = same_details();
  client_changed.client = "Acme Limited";
  // Ireland is already in the matter's list, so the scope rule passes and the governing law is the
  // only difference.
  auto law_changed = same_details();
  law_changed.governing_law = J::kIreland;
  run({
      {"never created", kNone, same_details(), {}, kMissing},
      {"deleted", kDeleted, same_details(), {}, kMissing},
      {"existence before the jurisdictions", kNone, edit("x", {}, J::kIndia), {}, kMissing},
      {"the current details", kActive, same_details(), {}, ""},
      {"the current details on a closed matter", kClosed, same_details(), {}, ""},
      {"same codes in another order", kActive, reordered, {edited(reordered)}, ""},
      {"a trailing space is a change", kActive, retitled, {edited(retitled)}, ""},
      {"letter case is a change", kActive, recased, {edited(recased)}, ""},
      {"another client", kActive, client_changed, {edited(client_changed)}, ""},
      {"another governing law in scope", kActive, law_changed, {edited(law_changed)}, ""},
      {"a closed matter can be edited", kClosed, retitled, {edited(retitled)}, ""},
      {"an emptied list, nothing else changed",
       kActive,
       edit("Share purchase", {}, J::kEnglandAndWales),
       {},
       "a matter must have at least one in-scope jurisdiction"},
      {"a governing law dropped from the list",
       kActive,
       edit("Share purchase", {J::kIreland}, J::kEnglandAndWales),
       {},
       "governingLaw must be one of the matter's in-scope jurisdictions"},
  });
}

// A missing matter is refused for close and reopen but quietly accepted for delete. Repeating a
// command whose effect is already in place yields no event, so a retry adds nothing to the stream.
TEST(MatterDecision, CloseReopenDelete) {
  run({
      {"close, never created",
       kNone,
       CloseMatter{kLater},
       {},
       "cannot close a matter that does not exist"},
      {"close, deleted",
       kDeleted,
       CloseMatter{kLater},
       {},
       "cannot close a matter that does not exist"},
      {"close, active", kActive, CloseMatter{kLater}, {Closed{kLater}}, ""},
      {"close, reopened", kReopened, CloseMatter{kLater}, {Closed{kLater}}, ""},
      {"close, closed", kClosed, CloseMatter{kLater}, {}, ""},
      {"reopen, never created",
       kNone,
       ReopenMatter{kLater},
       {},
       "cannot reopen a matter that does not exist"},
      {"reopen, deleted",
       kDeleted,
       ReopenMatter{kLater},
       {},
       "cannot reopen a matter that does not exist"},
      {"reopen, closed", kClosed, ReopenMatter{kLater}, {Reopened{kLater}}, ""},
      {"reopen, active", kActive, ReopenMatter{kLater}, {}, ""},
      {"reopen, reopened", kReopened, ReopenMatter{kLater}, {}, ""},
      {"delete, never created", kNone, DeleteMatter{kLater}, {}, ""},
      {"delete, deleted", kDeleted, DeleteMatter{kLater}, {}, ""},
      {"delete, active", kActive, DeleteMatter{kLater}, {Deleted{kLater}}, ""},
      {"delete, closed", kClosed, DeleteMatter{kLater}, {Deleted{kLater}}, ""},
  });
}

// A matter's life as the command actor runs it: each decision is folded in
// before the next command is decided.
TEST(MatterDecision, ALifeThroughTheFold) {
  MatterAggregate state;
  // Reports a refusal's message or the number of events, and changes the shared state only when
  // the command is accepted. The calls below therefore depend on their order.
  auto step = [&](const MatterCommand& command) {
    auto decided = decide_matter_command(state, command);
    if (!decided) return decided.error().message();
    // Without this fold the second CloseMatter would still meet an open matter and yield another
    // event.
    for (const auto& e : *decided) state.apply(e);
    return std::to_string(decided->size()) + " event(s)";
  };
  EXPECT_EQ(step(create({J::kEnglandAndWales, J::kIreland}, J::kEnglandAndWales)), "1 event(s)");
  EXPECT_EQ(step(CloseMatter{kLater}), "1 event(s)");
  EXPECT_EQ(step(CloseMatter{kLater}), "0 event(s)");
  EXPECT_EQ(step(edit("Renamed", {J::kIreland}, J::kIreland)), "1 event(s)");
  // The edit just before was applied to a closed matter and must not reopen it.
  EXPECT_EQ(state.matter->status, MatterStatus::kClosed);
  EXPECT_EQ(step(ReopenMatter{kLater}), "1 event(s)");
  EXPECT_EQ(step(ReopenMatter{kLater}), "0 event(s)");
  EXPECT_EQ(step(DeleteMatter{kLater}), "1 event(s)");
  EXPECT_EQ(step(DeleteMatter{kLater}), "0 event(s)");
  // The title was changed to "Renamed", so these details would count as an edit if the matter
  // still existed; the refusal comes from the deletion.
  EXPECT_EQ(step(same_details()), "cannot edit a matter that does not exist");
}

TEST(MatterDecision, ErrorsCarryTheirVariant) {
  // The braces give a default aggregate, the state of a matter that was never created.
  auto refused = decide_matter_command({}, CloseMatter{kLater});
  // Stops the test here if the command was accepted, because error() is meaningful only on a
  // refusal.
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(MatterError::kCloseMissing));

  // Calls the shared rule directly: the list is not empty, so the refusal can come only from India
  // being absent.
  auto scope = check_jurisdictions({J::kIreland}, J::kIndia);
  ASSERT_FALSE(scope);
  EXPECT_TRUE(scope.error().is(MatterError::kGoverningLawOutOfScope));
  EXPECT_TRUE(check_jurisdictions({J::kIndia}, J::kIndia));

  // The id is given in upper case and expected in lower case below, so the message shows the
  // parsed value and not the text that was typed.
  Error missing = matter_not_found(*Uuid::parse("0F3C5A2E-9B1D-4C7E-8A60-2F4D1E9B7C35"));
  EXPECT_EQ(missing.message(), "matter not found: 0f3c5a2e-9b1d-4c7e-8a60-2f4d1e9b7c35");
  EXPECT_TRUE(missing.is(MatterError::kNotFound));
  // The payload is reached through a pointer that is null when the type does not match, so it is
  // tested before being dereferenced.
  ASSERT_NE(missing.payload<Uuid>(), nullptr);
  EXPECT_EQ(missing.payload<Uuid>()->to_string(), "0f3c5a2e-9b1d-4c7e-8a60-2f4d1e9b7c35");
}

}  // namespace
}  // namespace pelr::domain::matters
