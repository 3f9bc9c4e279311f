// Matter requests through the command actor: the events appended, the
// `matters` rows that follow, the refusals, the numbering of new matters, and
// a row update that fails after a durable append.

#include <set>
#include <thread>

#include "actors/matter_number.h"
#include "command_test_support.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "readmodel/matter_queries.h"

namespace pelr::actors::testing {
namespace {

namespace matters = domain::matters;
using matters::Jurisdiction;

// The governing law is also in the scope list and the list is not empty, the two conditions
// creation checks, so a test can break one field and know which refusal it gets.
CreateMatter new_matter(std::string title = "Acme v Widget") {
  return {.title = std::move(title),
          .client = "Acme Ltd",
          .governing_law = Jurisdiction::kEnglandAndWales,
          .jurisdictions = {Jurisdiction::kEnglandAndWales, Jurisdiction::kIreland}};
}

// Commands go in through the actor, while the helpers here read the event stream and the read
// table directly. A test can therefore check the two separately, which matters where an event is
// stored but its row is not.
class MatterCommands : public CommandWorkspace {
 protected:
  // A failed creation is recorded as a test failure and yields a default Uuid, because a fatal
  // assertion cannot be used in a function that returns a value. The test then runs on with an id
  // that names no created matter.
  Uuid create(std::string title = "Acme v Widget") {
    Result<Uuid> id = send(new_matter(std::move(title)));
    EXPECT_TRUE(id) << id.error().message();
    return id.value_or(Uuid());
  }

  // Returns the matter's stream decoded and oldest first, so index 0 is the creation and back() is
  // the latest event.
  std::vector<store::StoredEvent<matters::MatterEvent>> matter_events(const Uuid& id) {
    return events<matters::MatterEventCodec>(domain::matter_stream_id(id));
  }

  // The query has two layers: the Result fails when the read itself fails, and the optional inside
  // is empty when there is no such row. A failed read is reported and then also looks like a
  // missing row, so callers need only one check.
  std::optional<readmodel::Matter> row(const Uuid& id) {
    auto found = readmodel::find_matter(*pool_, id);
    EXPECT_TRUE(found) << found.error().message();
    return found.value_or(std::nullopt);
  }
};

TEST_F(MatterCommands, CreateAppendsMatterCreatedAndInsertsTheRow) {
  Uuid id = create();
  // The request carries no id, so the version 4 id is chosen while the command is handled.
  EXPECT_EQ(id.version(), 4);

  auto stored = matter_events(id);
  // This must be a fatal check, since the lines below index the first element.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].version, 0u);
  EXPECT_EQ(stored[0].name, "matter");
  // Comparing the whole event covers each field at once. The exact time can be expected because
  // the test clock moves only when a test advances it.
  EXPECT_EQ(stored[0].data,
            matters::MatterEvent(matters::MatterCreated{
                .id = id,
                .matter_number = "MAT-2025-001",
                .title = "Acme v Widget",
                .client = "Acme Ltd",
                .governing_law = Jurisdiction::kEnglandAndWales,
                .jurisdictions = {Jurisdiction::kEnglandAndWales, Jurisdiction::kIreland},
                .opened_on = now(),
            }));

  auto matter = row(id);
  ASSERT_TRUE(matter);
  EXPECT_EQ(matter->matter_number, "MAT-2025-001");
  EXPECT_EQ(matter->status, matters::MatterStatus::kActive);
  EXPECT_EQ(matter->opened_on, now());
  EXPECT_EQ(matter->last_activity, now());
  EXPECT_EQ(matter->trusted_root, std::nullopt);
}

TEST_F(MatterCommands, ChangesAreStampedWithTheActorsClockAndFollowedByTheRow) {
  Uuid id = create();
  // Each command gets its own hour, so a timestamp found later points to exactly one of them.
  clock_.advance(1h);
  ASSERT_TRUE(send(TrustDirectory{id, "/home/lawyer/Acme"}));
  clock_.advance(1h);
  ASSERT_TRUE(send(EditMatter{.matter_id = id,
                              .title = "Acme v Widget (appeal)",
                              .client = "Acme Ltd",
                              .governing_law = Jurisdiction::kIreland,
                              .jurisdictions = {Jurisdiction::kIreland}}));
  // Read before the next advance, so that the time of the edit can be told apart from the time of
  // the closing.
  UtcTime edited = now();
  clock_.advance(1h);
  ASSERT_TRUE(send(CloseMatter{id}));
  UtcTime closed = now();

  auto stored = matter_events(id);
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(std::get<matters::DirectoryTrusted>(stored[1].data).path, "/home/lawyer/Acme");
  EXPECT_EQ(std::get<matters::DetailsEdited>(stored[2].data).edited_at, edited);
  EXPECT_EQ(std::get<matters::Closed>(stored[3].data).closed_at, closed);

  auto matter = row(id);
  ASSERT_TRUE(matter);
  EXPECT_EQ(matter->title, "Acme v Widget (appeal)");
  EXPECT_EQ(matter->governing_law, Jurisdiction::kIreland);
  EXPECT_EQ(matter->trusted_root, "/home/lawyer/Acme");
  EXPECT_EQ(matter->status, matters::MatterStatus::kClosed);
  // Closing does not count as activity. With creation at T, the edit is at T+2h and the closing at
  // T+3h, and the row still says T+2h.
  EXPECT_EQ(matter->last_activity, edited);
  EXPECT_EQ(matter->matter_number, "MAT-2025-001");

  clock_.advance(1h);
  ASSERT_TRUE(send(ReopenMatter{id}));
  EXPECT_EQ(row(id)->status, matters::MatterStatus::kActive);
  EXPECT_EQ(std::get<matters::Reopened>(matter_events(id).back().data).reopened_at, now());
}

TEST_F(MatterCommands, RefusalsAppendNothing) {
  Uuid missing = Uuid::new_v4();
  // Builds a deferred creation. The returned lambda copies law and in_scope, because both are
  // parameters that are gone by the time the case runs; capturing them by reference would leave it
  // dangling.
  auto create_with = [&](Jurisdiction law, std::vector<Jurisdiction> in_scope) {
    return [=, this] {
      CreateMatter request = new_matter();
      request.governing_law = law;
      request.jurisdictions = in_scope;
      // Creation returns an id where the other commands here return none, so the value is dropped
      // to give all the cases one result type.
      return without_value(send(std::move(request)));
    };
  };
  expect_refusals({
      {"create without jurisdictions", create_with(Jurisdiction::kIreland, {}),
       "a matter must have at least one in-scope jurisdiction"},
      {"create with the law out of scope",
       create_with(Jurisdiction::kIreland, {Jurisdiction::kSingapore}),
       "governingLaw must be one of the matter's in-scope jurisdictions"},
      {"trust a missing matter",
       [&] {
         return send(TrustDirectory{missing, "/x"});
       },
       "cannot trust a directory for a matter that does not exist"},
      {"edit a missing matter",
       [&] {
         return send(EditMatter{.matter_id = missing,
                                .title = "t",
                                .client = "c",
                                .governing_law = Jurisdiction::kIreland,
                                .jurisdictions = {Jurisdiction::kIreland}});
       },
       "cannot edit a matter that does not exist"},
      {"edit a missing matter with bad jurisdictions",
       [&] {
         // This request is wrong twice, with a missing matter and an empty scope. The expected
         // message is the one about the matter, which fixes the order of the checks: existence
         // comes before the jurisdictions.
         return send(EditMatter{.matter_id = missing,
                                .title = "t",
                                .client = "c",
                                .governing_law = Jurisdiction::kIreland,
                                .jurisdictions = {}});
       },
       "cannot edit a matter that does not exist"},
      {"close a missing matter", [&] { return send(CloseMatter{missing}); },
       "cannot close a matter that does not exist"},
      {"reopen a missing matter", [&] { return send(ReopenMatter{missing}); },
       "cannot reopen a matter that does not exist"},
  });
  auto rows = readmodel::list_matters(*pool_);
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->empty());

  // A refused creation consumes no number.
  create();
  EXPECT_EQ(readmodel::list_matters(*pool_)->at(0).matter_number, "MAT-2025-001");
}

TEST_F(MatterCommands, DecisionsWithoutAnEventSucceedAndAppendNothing) {
  Uuid id = create();
  // Repeats exactly what create() stored, so the edit has nothing to change. Keep it in step with
  // new_matter(), or the first send will append an event.
  EditMatter same{.matter_id = id,
                  .title = "Acme v Widget",
                  .client = "Acme Ltd",
                  .governing_law = Jurisdiction::kEnglandAndWales,
                  .jurisdictions = {Jurisdiction::kEnglandAndWales, Jurisdiction::kIreland}};
  EXPECT_TRUE(send(same));
  EXPECT_TRUE(send(ReopenMatter{id}));  // an active matter
  EXPECT_EQ(matter_events(id).size(), 1u);

  EXPECT_TRUE(send(CloseMatter{id}));
  EXPECT_TRUE(send(CloseMatter{id}));  // already closed
  // The creation and one closing; the second closing added nothing.
  EXPECT_EQ(matter_events(id).size(), 2u);

  // Editing a closed matter changes its details and leaves it closed.
  same.title = "Renamed";
  EXPECT_TRUE(send(same));
  EXPECT_EQ(row(id)->status, matters::MatterStatus::kClosed);
  EXPECT_EQ(row(id)->title, "Renamed");

  // Trusting the recorded folder again still appends.
  EXPECT_TRUE(send(TrustDirectory{id, "/a"}));
  EXPECT_TRUE(send(TrustDirectory{id, "/a"}));
  // The five are the creation, the closing, the rename and the two trusts. Unlike an edit or a
  // closing, a repeated trust is not dropped as unchanged.
  EXPECT_EQ(matter_events(id).size(), 5u);
}

// Each case also goes through the read table: the numbers the prefix query
// hands over give the same next number as every number would.
TEST_F(MatterCommands, CounterRules) {
  // Puts the given numbers in the table by SQL, past the actor, then computes the next number from
  // what the prefix query returns.
  auto through_the_table = [&](const std::vector<std::string>& numbers, std::int64_t year) {
    // The cases share one table, so rows of the previous case must go first or their numbers would
    // count too.
    read_model_sql("DELETE FROM matters");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      // The values follow the table's column order, with the number second. The others are
      // fillers, and the law, scope and status are written as JSON text, hence the inner double
      // quotes.
      read_model_sql("INSERT INTO matters VALUES ('m" + std::to_string(i) + "', '" + numbers[i] +
                     "', 't', 'c', '\"IN\"', '[]', '\"active\"', 'o', 'l', NULL)");
    }
    auto prefixed = readmodel::list_matter_numbers_with_prefix(*pool_, matter_number_prefix(year));
    EXPECT_TRUE(prefixed) << prefixed.error().message();
    return next_matter_number(prefixed.value_or(std::vector<std::string>{}), year);
  };
  struct Case {
    std::vector<std::string> existing;
    std::int64_t year;
    std::string next;
  };
  // The next number is the highest readable suffix of that year plus one, padded to at least three
  // digits: 1, 7 and 3 give 008, and 999 gives 1000. A leading plus or extra zeros still read as a
  // number, while letters, spaces, a minus sign or an empty suffix make the entry ignored. The
  // largest 32-bit value, 4294967295, is still read, and its successor 4294967296 is written in
  // full, so the addition must be done in a wider type.
  for (const Case& c : std::vector<Case>{
           {{}, 2025, "MAT-2025-001"},
           {{"MAT-2025-001", "MAT-2025-007", "MAT-2025-003"}, 2025, "MAT-2025-008"},
           {{"MAT-2025-999"}, 2025, "MAT-2025-1000"},
           {{"MAT-2025-1000"}, 2025, "MAT-2025-1001"},
           {{"MAT-2025-041"}, 2026, "MAT-2026-001"},  // a new year starts again
           {{"MAT-2024-900", "MAT-2025-002"}, 2025, "MAT-2025-003"},
           {{"MAT-2025-12a", "MAT-2025-", "MAT-2025-+", "MAT-2025--3"}, 2025, "MAT-2025-001"},
           {{"MAT-2025-+5"}, 2025, "MAT-2025-006"},
           {{"MAT-2025- 5", "MAT-2025-5 ", "mat-2025-009"}, 2025, "MAT-2025-001"},
           {{"MAT-2025-0000042"}, 2025, "MAT-2025-043"},
           {{"MAT-2025-4294967296"}, 2025, "MAT-2025-001"},  // beyond 32 bits: ignored
           {{"MAT-2025-4294967295"}, 2025, "MAT-2025-4294967296"},
           {{"MAT-20250-007"}, 2025, "MAT-2025-001"},
           {{"MAT-2025-007", "MAT-2025.", "MAT-2025-\xff", "MAT-2025"}, 2025, "MAT-2025-008"},
       }) {
    EXPECT_EQ(next_matter_number(c.existing, c.year), c.next)
        << ::testing::PrintToString(c.existing) << " in " << c.year;
    EXPECT_EQ(through_the_table(c.existing, c.year), c.next)
        << ::testing::PrintToString(c.existing) << " in " << c.year;
  }
}

TEST_F(MatterCommands, NumbersComeFromTheRowsOfTheCurrentUtcYear) {
  Uuid first = create("one");
  Uuid second = create("two");
  EXPECT_EQ(row(first)->matter_number, "MAT-2025-001");
  EXPECT_EQ(row(second)->matter_number, "MAT-2025-002");

  // Deleting the highest-numbered matter removes its row: its number comes again.
  ASSERT_TRUE(send(DeleteMatter{second}));
  EXPECT_EQ(row(create("three"))->matter_number, "MAT-2025-002");

  // 2025 has 365 days, so this step leaves the year, and the rows numbered for 2025 no longer
  // count.
  clock_.advance(std::chrono::days(366));
  EXPECT_EQ(row(create("four"))->matter_number, "MAT-2026-001");
}

// A number is worked out from the existing rows, so two creations that overlapped could both see
// the same highest number and take the same next one. Handling one command at a time in the actor
// prevents that.
TEST_F(MatterCommands, ConcurrentCreationsAreSerialisedAndGetDistinctNumbers) {
  std::vector<std::thread> creators;
  std::mutex mutex;
  std::set<std::string> numbers;
  for (int i = 0; i < 8; ++i) {
    creators.emplace_back([&] {
      Result<Uuid> id = send(new_matter());
      // A fatal assertion on this thread leaves only the lambda. The number is then missing from
      // the set, and the comparison at the end fails as well.
      ASSERT_TRUE(id);
      auto matter = readmodel::find_matter(*pool_, *id);
      ASSERT_TRUE(matter && *matter);
      // The lock covers only the shared set; taking it before the send would make the creations
      // run one after another and test nothing.
      std::lock_guard lock(mutex);
      numbers.insert((*matter)->matter_number);
    });
  }
  for (auto& creator : creators) creator.join();
  // A duplicate would collapse in the set and leave fewer than eight entries. Which thread gets
  // which number is not fixed, so only the set is compared.
  EXPECT_EQ(numbers, (std::set<std::string>{"MAT-2025-001", "MAT-2025-002", "MAT-2025-003",
                                            "MAT-2025-004", "MAT-2025-005", "MAT-2025-006",
                                            "MAT-2025-007", "MAT-2025-008"}));
}

TEST_F(MatterCommands, AFailedRowUpdateIsLoggedTheCommandSucceedsAndTheRebuildRepairs) {
  Uuid id = create();
  // Only the read table goes; the events are stored apart from it, so the next command can still
  // append.
  read_model_sql("DROP TABLE matters");

  EXPECT_TRUE(send(CloseMatter{id}));
  EXPECT_EQ(matter_events(id).size(), 2u);  // the event is durable

  expect_failed_row_update(
      "matter decision appended but the projection failed \u2014 the next rebuild recovers the "
      "row",
      "matter_id", id, "no such table: matters");

  Result<std::uint64_t> applied = rebuild();
  ASSERT_TRUE(applied) << applied.error().message();
  // Both the creation and the closing are replayed, which is why the row returns already closed.
  EXPECT_EQ(*applied, 2u);
  ASSERT_TRUE(row(id));
  EXPECT_EQ(row(id)->status, matters::MatterStatus::kClosed);
}

TEST_F(MatterCommands, AFailedInsertOfANewMatterIsLoggedAndItsNumberCanComeAgain) {
  // The trigger makes inserts fail but leaves the table readable, so the missing row can be
  // queried below, which a dropped table would not allow.
  read_model_sql(
      "CREATE TRIGGER refuse BEFORE INSERT ON matters BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Uuid first = create("one");
  EXPECT_EQ(matter_events(first).size(), 1u);
  EXPECT_FALSE(row(first));

  expect_failed_row_update(kRowUpdateFailed, "matter_id", first, "refused");

  read_model_sql("DROP TRIGGER refuse");
  Uuid second = create("two");
  // The first matter has no row, so the table is empty when the second number is worked out, and
  // counting starts at 001 again.
  EXPECT_EQ(row(second)->matter_number, "MAT-2025-001");
  // Two streams now hold the same number, so a matter must be identified by its id and not by its
  // number.
  EXPECT_EQ(std::get<matters::MatterCreated>(matter_events(first)[0].data).matter_number,
            "MAT-2025-001");
}

}  // namespace
}  // namespace pelr::actors::testing
