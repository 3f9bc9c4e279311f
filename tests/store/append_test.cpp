// Appending: numbering under the expected version, the failure table, the
// stored text forms, publication after the commit, and racing writers.

#include <atomic>
#include <latch>
#include <thread>

#include "store_test_support.h"

namespace pelr::store::testing {
namespace {

using namespace std::chrono_literals;

// Head of an existing stream for the checks that need no database. The id and the default time are
// fillers: the expected plans depend on last_version alone.
std::optional<StreamInfo> head_at(std::uint32_t last_version) {
  return StreamInfo{"s", last_version, UtcTime()};
}

// plan_append gets the head as an argument, so the rules can be tried without a store. The next
// version is 0 without a head and last_version + 1 with one. The checks run in a fixed order:
// stream exists, then overflow, then conflict.
TEST(PlanAppend, NumberingAndTheOrderOfTheChecks) {
  constexpr std::uint32_t kMax = kMaxVersion;
  struct Case {
    std::string what;
    std::optional<StreamInfo> head;
    // 64 bits wide because the last row asks for kMax + 1 events, which would wrap to 0 in 32
    // bits.
    std::uint64_t count;
    ExpectedVersion expected;
    std::optional<AppendPlan> plan;  // else `error`
    std::string error;
  };
  const std::string exists = "Expected no stream but stream exists";
  const std::string overflow = "Stream version overflow: would exceed u32::MAX";
  // Versions run from 0 to kMax inclusive, so a new stream has room for kMax + 1 events. With the
  // head at kMax - 1, one event takes kMax and fits, while two would need kMax + 1 and overflow.
  // The rows named "before" break two rules at once, so their message shows which check came
  // first.
  for (const Case& c : std::vector<Case>{
           {"new, no_stream", std::nullopt, 3, ExpectedVersion::no_stream(), AppendPlan{0, 2}},
           {"new, any", std::nullopt, 3, ExpectedVersion::any(), AppendPlan{0, 2}},
           {"new, exact 0", std::nullopt, 3, ExpectedVersion::exact(0), AppendPlan{0, 2}},
           {"new, exact 1", std::nullopt, 1, ExpectedVersion::exact(1), std::nullopt,
            "concurrency conflict on stream 's': expected version 1 but next available version "
            "is 0"},
           {"at 4, exact 5", head_at(4), 2, ExpectedVersion::exact(5), AppendPlan{5, 6}},
           {"at 4, any", head_at(4), 2, ExpectedVersion::any(), AppendPlan{5, 6}},
           {"at 4, exact 4", head_at(4), 2, ExpectedVersion::exact(4), std::nullopt,
            "concurrency conflict on stream 's': expected version 4 but next available version "
            "is 5"},
           {"at 0, exact 0", head_at(0), 1, ExpectedVersion::exact(0), std::nullopt,
            "concurrency conflict on stream 's': expected version 0 but next available version "
            "is 1"},
           {"at 4, no_stream", head_at(4), 1, ExpectedVersion::no_stream(), std::nullopt, exists},
           {"one below the top takes one", head_at(kMax - 1), 1, ExpectedVersion::exact(kMax),
            AppendPlan{kMax, kMax}},
           {"one below the top refuses two", head_at(kMax - 1), 2, ExpectedVersion::any(),
            std::nullopt, overflow},
           {"at the top, any", head_at(kMax), 1, ExpectedVersion::any(), std::nullopt, overflow},
           {"overflow before conflict", head_at(kMax), 1, ExpectedVersion::exact(0), std::nullopt,
            overflow},
           {"exists before overflow", head_at(kMax), 1, ExpectedVersion::no_stream(), std::nullopt,
            exists},
           {"a new stream fills every version", std::nullopt, std::uint64_t{kMax} + 1,
            ExpectedVersion::any(), AppendPlan{0, kMax}},
       }) {
    Result<AppendPlan> plan = plan_append("s", c.head, c.count, c.expected);
    if (c.plan) {
      ASSERT_TRUE(plan) << c.what << ": " << plan.error().message();
      EXPECT_EQ(*plan, *c.plan) << c.what;
    } else {
      ASSERT_FALSE(plan) << c.what;
      EXPECT_EQ(plan.error().message(), c.error) << c.what;
    }
  }

  // The head carries the id "s" but the call names "s-1", so the payload must take its stream from
  // the argument. It holds the version asked for, 3, and the next free one, 4 + 1 = 5.
  Result<AppendPlan> conflict = plan_append("s-1", head_at(4), 1, ExpectedVersion::exact(3));
  ASSERT_FALSE(conflict);
  EXPECT_TRUE(conflict.error().is(EventStoreError::kConcurrencyConflict));
  EXPECT_EQ(*conflict.error().payload<ConcurrencyConflict>(), (ConcurrencyConflict{"s-1", 3, 5}));
  EXPECT_TRUE(plan_append("s", head_at(1), 1, ExpectedVersion::no_stream())
                  .error()
                  .is(EventStoreError::kStreamExists));
  EXPECT_TRUE(plan_append("s", head_at(kMax), 1, ExpectedVersion::any())
                  .error()
                  .is(EventStoreError::kVersionOverflow));
}

// A batch may hold at most kMaxVersion events, one fewer than plan_append accepts for a new
// stream. The size limit also has its own error kind, apart from kVersionOverflow, although both
// messages begin alike. The sum is made in 64 bits, since in 32 it would wrap to 0 and test an
// empty batch.
TEST(PlanAppend, BatchSize) {
  EXPECT_TRUE(check_batch_size(1));
  EXPECT_TRUE(check_batch_size(kMaxVersion));
  Result<void> too_large = check_batch_size(std::uint64_t{kMaxVersion} + 1);
  ASSERT_FALSE(too_large);
  EXPECT_TRUE(too_large.error().is(EventStoreError::kBatchTooLarge));
  EXPECT_EQ(too_large.error().message(),
            "Stream version overflow: batch size would exceed u32::MAX");
}

class Append : public StoreTest {
 protected:
  // Dereferences the result without a check, so it needs one that holds events rather than an
  // error.
  std::vector<std::uint32_t> versions(const Result<std::vector<StoredEvent<NoteEvent>>>& events) {
    std::vector<std::uint32_t> out;
    for (const auto& event : *events) out.push_back(event.version);
    return out;
  }

  // The version and the time joined by a space, such as "4 2025-03-02T12:00:00+00:00", so one
  // comparison shows whether either has changed. The id goes into the SQL as it stands and must
  // hold no single quote.
  std::vector<std::string> head(std::string_view stream) {
    return column(
        "SELECT last_version || ' ' || last_updated_utc FROM pellarion_streams WHERE "
        "id = '" +
        std::string(stream) + "'");
  }

  std::vector<std::string> stored_ids(std::string_view stream) {
    return column("SELECT id FROM pellarion_events WHERE stream_id = '" + std::string(stream) +
                  "' ORDER BY version");
  }
};

// The TEST_P cases below run against SQLite and PostgreSQL. Where a message or a column type
// differs, the test asks postgres() which one it has.
PELR_ON_BOTH_DATABASES(Append);

TEST_P(Append, NumbersANewStreamFromZeroWhateverTheExpectation) {
  // Event ids are unique across the whole table, not within a stream, so each round takes three
  // fresh ones: from 1, 4 and 7. The same number names the stream.
  int first_id = 1;
  for (ExpectedVersion expected :
       {ExpectedVersion::no_stream(), ExpectedVersion::any(), ExpectedVersion::exact(0)}) {
    std::string stream = "s-" + std::to_string(first_id);
    auto stored = append(stream, expected, new_notes(first_id, 3));
    ASSERT_TRUE(stored) << stored.error().message();
    EXPECT_EQ(versions(stored), (std::vector<std::uint32_t>{0, 1, 2}));
    // The head keeps the last version taken, 2, not the next free one or the number of events.
    EXPECT_EQ(head(stream), (std::vector<std::string>{"2 2025-03-02T12:00:00+00:00"}));
    first_id += 3;
  }
}

TEST_P(Append, ContinuesAnExistingStream) {
  for (ExpectedVersion expected : {ExpectedVersion::exact(5), ExpectedVersion::any()}) {
    std::string stream = expected == ExpectedVersion::any() ? "any" : "exact";
    // Each round stores seven events, so ids 20 to 26 and 40 to 46 do not meet in the shared
    // table.
    int base = expected == ExpectedVersion::any() ? 20 : 40;
    ASSERT_TRUE(append(stream, ExpectedVersion::no_stream(), new_notes(base, 5)));
    // The test clock stands still until it is moved. Without this step, a head whose time was
    // never updated would look the same as one that was.
    clock_.advance(1s);
    auto stored = append(stream, expected, new_notes(base + 5, 2));
    ASSERT_TRUE(stored) << stored.error().message();
    EXPECT_EQ(versions(stored), (std::vector<std::uint32_t>{5, 6}));
    // The clock runs on from one round to the next, so the expected time is taken from it: one
    // second past the start in the first round, two in the second.
    EXPECT_EQ(head(stream),
              (std::vector<std::string>{
                  "6 " + UtcTime::from_system(clock_.system_now()).to_rfc3339_offset()}));
    // Two batches read back as one list in version order.
    auto all = read(stream);
    ASSERT_TRUE(all);
    EXPECT_EQ(versions(all), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6}));
  }
}

TEST_P(Append, RefusedAppendsWriteAndPublishNothing) {
  ASSERT_TRUE(append("s", ExpectedVersion::no_stream(), new_notes(1, 5)));  // last version 4
  // This time has no offset, which the strict parser refuses. Even an append that accepts any
  // version then fails, because the existing head has to be decoded first.
  seed_head("bad-head", 0, "2025-03-01T09:15:00");
  // Subscribed after the five events are stored, so their notice cannot be taken for the one
  // awaited at the end.
  auto batches = store_->subscribe_committed_batches();

  struct Case {
    std::string stream;
    ExpectedVersion expected;
    std::vector<NewEvent<NoteEvent>> events;
    EventStoreError kind;
    std::string message;
  };
  // The cases are not const because each round moves its events into the append.
  for (Case& c : std::vector<Case>{
           {"s", ExpectedVersion::exact(4), new_notes(10, 2), EventStoreError::kConcurrencyConflict,
            "concurrency conflict on stream 's': expected version 4 but next available version "
            "is 5"},
           {"s", ExpectedVersion::no_stream(), new_notes(10, 1), EventStoreError::kStreamExists,
            "Expected no stream but stream exists"},
           // The second event repeats an id already stored: the first is not kept either.
           // The message is the database's own.
           {"s",
            ExpectedVersion::any(),
            {new_note(10), new_note(3)},
            EventStoreError::kDatabase,
            postgres() ? "duplicate key value violates unique constraint \"pellarion_events_pkey\""
                       : "UNIQUE constraint failed: pellarion_events.id"},
           {"bad-head", ExpectedVersion::any(), new_notes(10, 1), EventStoreError::kRowDecode,
            "failed to parse datetime for field 'last_updated_utc' (value: "
            "\"2025-03-01T09:15:00\"): " +
                UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00").error().message()},
       }) {
    // Each attempt is made at a later time, so a head rewritten by a refused append would show
    // below even if its version had not changed.
    clock_.advance(1s);
    auto stored = append(c.stream, c.expected, std::move(c.events));
    ASSERT_FALSE(stored) << c.message;
    EXPECT_TRUE(stored.error().is(c.kind)) << c.message;
    EXPECT_EQ(stored.error().message(), c.message);
    // The five events are those of "s"; "bad-head" was seeded as a head without events.
    EXPECT_EQ(count("pellarion_events"), 5);
    EXPECT_EQ(head("s"), (std::vector<std::string>{"4 2025-03-02T12:00:00+00:00"}));
    EXPECT_EQ(head("bad-head"), (std::vector<std::string>{"0 2025-03-01T09:15:00"}));
  }

  // An empty batch is accepted with any expectation and changes nothing.
  auto empty = append("s", ExpectedVersion::no_stream(), {});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_TRUE(append("nowhere", ExpectedVersion::exact(9), {}));
  // Only "s" and "bad-head" are there: the empty append to "nowhere" was accepted without creating
  // a stream. With an event in it, exact(9) would have been a conflict, as a new stream starts at
  // 0.
  EXPECT_EQ(count("pellarion_streams"), 2);

  // The store stays usable, and the first notice after the failures is the
  // next successful append's.
  ASSERT_TRUE(append("s", ExpectedVersion::exact(5), new_notes(10, 1)));
  base::BroadcastReceipt<CommittedBatch> receipt = batches.receive();
  ASSERT_EQ(receipt.status, base::BroadcastStatus::kReceived);
  // Id 10 was in each refused batch as well. It can be stored now only because none of them left
  // its row behind.
  EXPECT_EQ(receipt.value->event_ids, std::vector<Uuid>{id(10)});
  EXPECT_EQ(receipt.value->first_version, 5u);
}

TEST_P(Append, AStreamIdWithANulIsKeptWholeOrRefused) {
  // SQLite stores the id whole. PostgreSQL's text cannot hold a NUL, and
  // libpq would send the id cut at it, into stream "a": refused instead.
  const std::string stream("a\0b", 3);
  // The id above is built with its length, 3. From the literal alone it would end at the NUL, and
  // the test would merely store an event in "a".
  auto stored = append(stream, ExpectedVersion::no_stream(), new_notes(1, 1));
  if (postgres()) {
    ASSERT_FALSE(stored);
    EXPECT_TRUE(stored.error().is(EventStoreError::kDatabase));
    EXPECT_EQ(stored.error().message(),
              "a text value holds a NUL character, which PostgreSQL cannot store");
    EXPECT_EQ(count("pellarion_streams"), 0);
    EXPECT_EQ(count("pellarion_events"), 0);
  } else {
    ASSERT_TRUE(stored) << stored.error().message();
    auto read_back = read(stream);
    ASSERT_TRUE(read_back);
    EXPECT_EQ(read_back->size(), 1u);
    // An id cut at the NUL on its way in would have put the event here.
    EXPECT_TRUE(read("a")->empty());
  }
}

TEST_P(Append, VersionsStopAtTheLargestUnsigned32BitValue) {
  // Seeding the head just below the limit spares storing billions of events. It works because an
  // append numbers from the head and does not count the rows in the events table.
  seed_head("full", kMaxVersion - 1);
  auto two = append("full", ExpectedVersion::any(), new_notes(1, 2));
  ASSERT_FALSE(two);
  EXPECT_TRUE(two.error().is(EventStoreError::kVersionOverflow));

  auto one = append("full", ExpectedVersion::exact(kMaxVersion), new_notes(3, 1));
  ASSERT_TRUE(one) << one.error().message();
  EXPECT_EQ(one->at(0).version, kMaxVersion);
  // The column must hold the whole unsigned range; a signed 32-bit one would end at 2147483647.
  EXPECT_EQ(column("SELECT version FROM pellarion_events"), std::vector<std::string>{"4294967295"});
  EXPECT_EQ(head("full"), (std::vector<std::string>{"4294967295 2025-03-02T12:00:00+00:00"}));

  // Once the last version is used, no expectation helps. exact(0) would otherwise be a conflict,
  // but overflow is checked first.
  for (ExpectedVersion expected :
       {ExpectedVersion::any(), ExpectedVersion::exact(0), ExpectedVersion::exact(kMaxVersion)}) {
    auto more = append("full", expected, new_notes(4, 1));
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error().message(), "Stream version overflow: would exceed u32::MAX");
  }
  EXPECT_EQ(count("pellarion_events"), 1);
}

TEST_P(Append, StoredTextForms) {
  // 12:00:00, then half a second later, then 100 ns after the next full second.
  struct Case {
    // Counted from the previous row's time, not from the start, so the order of the rows matters.
    std::chrono::nanoseconds advance;
    std::string created;
  };
  int n = 0;
  // The fraction takes no digits, or three, six or nine, whichever is the shortest that loses
  // nothing. From 12:00:00.5, adding 500 ms and 100 ns gives 1.000000100, which needs nine;
  // 999,900 ns more gives 1.001, which needs three; another microsecond gives 1.001001, which
  // needs six.
  for (const Case& c : std::vector<Case>{
           {0ns, "2025-03-02T12:00:00+00:00"},
           {500ms, "2025-03-02T12:00:00.500+00:00"},
           {500ms + 100ns, "2025-03-02T12:00:01.000000100+00:00"},
           {999'900ns, "2025-03-02T12:00:01.001+00:00"},
           {1us, "2025-03-02T12:00:01.001001+00:00"},
       }) {
    clock_.advance(c.advance);
    auto stored = append("times", ExpectedVersion::any(), {new_note(++n)});
    ASSERT_TRUE(stored);
    EXPECT_EQ(
        column("SELECT created_utc FROM pellarion_events WHERE id = '" + id(n).to_string() + "'"),
        std::vector<std::string>{c.created});
    EXPECT_EQ(stored->at(0).created_utc.to_rfc3339_offset(), c.created);
  }

  NewEvent<NoteEvent> full = new_note(20, "with \"quotes\"");
  full.correlation_id = id(21);
  full.causation_id = id(22);
  // Metadata that is present but empty is stored as the JSON text null, while absent metadata is
  // an SQL NULL. The expected rows tell them apart as "null" and "NULL".
  full.metadata = Metadata{};
  NewEvent<NoteEvent> renamed = new_note(23);
  renamed.name = "chat";  // stored as given, never checked against the event type
  ASSERT_TRUE(append("forms", ExpectedVersion::no_stream(), {new_note(19), full, renamed}));
  // In SQL, joining text with a NULL gives NULL, so without coalesce one absent field would blank
  // out the whole row.
  EXPECT_EQ(column("SELECT id || '|' || coalesce(correlation_id, 'NULL') || '|' || "
                   "coalesce(causation_id, 'NULL') || '|' || stream_id || '|' || version || '|' || "
                   "name || '|' || data || '|' || coalesce(metadata, 'NULL') FROM pellarion_events "
                   "WHERE stream_id = 'forms' ORDER BY version"),
            (std::vector<std::string>{
                id(19).to_string() + "|NULL|NULL|forms|0|note|{\"type\":\"noted\",\"text\":\"note "
                                     "19\"}|NULL",
                id(20).to_string() + "|" + id(21).to_string() + "|" + id(22).to_string() +
                    "|forms|1|note|{\"type\":\"noted\",\"text\":\"with \\\"quotes\\\"\"}|null",
                id(23).to_string() +
                    "|NULL|NULL|forms|2|chat|{\"type\":\"noted\",\"text\":\"note 23\"}|NULL",
            }));
  // The database is asked for the type because a version stored as text would have looked the same
  // in the rows above.
  EXPECT_EQ(column(postgres() ? "SELECT pg_typeof(version)::text FROM pellarion_events LIMIT 1"
                              : "SELECT typeof(version) FROM pellarion_events LIMIT 1"),
            std::vector<std::string>{postgres() ? "bigint" : "integer"});
}

TEST_P(Append, ReturnsWhatReadsBack) {
  NewEvent<NoteEvent> with_metadata = new_note(2);
  with_metadata.metadata = Metadata{};
  with_metadata.causation_id = id(9);
  // Uses all nine digits of the fraction. If the returned event kept a finer time than the stored
  // text, it would differ from the one read back.
  clock_.advance(123'456'789ns);
  auto stored = append("round", ExpectedVersion::no_stream(), {new_note(1), with_metadata});
  ASSERT_TRUE(stored);
  auto read_back = read("round");
  ASSERT_TRUE(read_back);
  EXPECT_EQ(*read_back, *stored);
  EXPECT_EQ(stored->at(1).stream_id, "round");
  EXPECT_EQ(stored->at(1).name, "note");
  EXPECT_EQ(stored->at(1).metadata, Metadata{});
}

TEST_P(Append, PublishesTheCommittedBatchThenItsRows) {
  // Both subscriptions come before the appends, so each feed has two notices waiting when it is
  // read.
  auto batches = store_->subscribe_committed_batches();
  auto rows = store_->subscribe_committed_rows();
  // The two events of the second batch get different names, so a name listed against the wrong
  // event id would be noticed.
  NewEvent<NoteEvent> other_name = new_note(2);
  other_name.name = "other";
  ASSERT_TRUE(append("pub", ExpectedVersion::no_stream(), {new_note(1)}));
  auto stored = append("pub", ExpectedVersion::exact(1), {other_name, new_note(3)});
  ASSERT_TRUE(stored);

  base::BroadcastReceipt<CommittedBatch> first = batches.receive();
  base::BroadcastReceipt<CommittedBatch> second = batches.receive();
  ASSERT_EQ(first.status, base::BroadcastStatus::kReceived);
  ASSERT_EQ(second.status, base::BroadcastStatus::kReceived);
  EXPECT_EQ(first.value->first_version, 0u);
  EXPECT_EQ(*second.value, (CommittedBatch{.store_name = "pellarion",
                                           .stream_id = "pub",
                                           .event_ids = {id(2), id(3)},
                                           .names = {"other", "note"},
                                           .first_version = 1,
                                           .last_version = 2}));
  EXPECT_EQ(second.value->first_version, stored->front().version);
  EXPECT_EQ(second.value->last_version, stored->back().version);

  (void)rows.receive();
  base::BroadcastReceipt<CommittedRows> published = rows.receive();
  ASSERT_EQ(published.status, base::BroadcastStatus::kReceived);
  ASSERT_EQ((*published.value)->size(), 2u);
  // Starting at version 1 leaves out the first append, so the rows read are just the two of the
  // second batch.
  auto stored_rows = read_event_rows(*store_, "pub", StreamReadRange::from(1));
  ASSERT_TRUE(stored_rows);
  EXPECT_EQ(**published.value, *stored_rows);
}

// Several streams in one transaction: all stored and published in the given
// order, or, when any stream's checks or rows fail, none of them.
TEST_P(Append, SeveralStreamsAreStoredTogetherOrNotAtAll) {
  ASSERT_TRUE(append("held", ExpectedVersion::no_stream(), new_notes(1, 2)));  // last version 1
  auto batches = store_->subscribe_committed_batches();
  using Batch = std::vector<StreamAppend<NoteEventCodec>>;

  struct Case {
    std::string what;
    Batch appends;
    std::string error;
  };
  // In each case the first stream's batch is sound by itself and would remain if streams were
  // committed one by one. In the last case the second batch must see the stream that the first has
  // just made, although nothing is committed yet.
  for (Case& c : std::vector<Case>{
           {"the last stream's expectation fails",
            {{"a", ExpectedVersion::no_stream(), new_notes(10, 2)},
             {"held", ExpectedVersion::exact(1), new_notes(12, 1)}},
            "concurrency conflict on stream 'held': expected version 1 but next available "
            "version is 2"},
           {"the last stream repeats an event id",
            {{"a", ExpectedVersion::no_stream(), new_notes(10, 1)},
             {"b", ExpectedVersion::no_stream(), {new_note(11), new_note(1)}}},
            postgres() ? "duplicate key value violates unique constraint \"pellarion_events_pkey\""
                       : "UNIQUE constraint failed: pellarion_events.id"},
           {"a stream named twice expects its first batch's head",
            {{"a", ExpectedVersion::no_stream(), new_notes(10, 1)},
             {"a", ExpectedVersion::no_stream(), new_notes(11, 1)}},
            "Expected no stream but stream exists"},
       }) {
    auto stored = append_to_streams<NoteEventCodec>(*store_, std::move(c.appends));
    ASSERT_FALSE(stored) << c.what;
    EXPECT_EQ(stored.error().message(), c.error) << c.what;
    // What is left is "held" with its two events; neither "a" nor "b" has a row.
    EXPECT_EQ(count("pellarion_events"), 2) << c.what;
    EXPECT_EQ(count("pellarion_streams"), 1) << c.what;
  }

  // Expectations count what earlier entries of the same call have stored: "a" takes 0 and 1 first,
  // so its second entry expects 2. The empty entry passes despite exact(7) and still gets its
  // place in the result, which keeps results and entries lined up.
  Batch appends;
  appends.push_back({"a", ExpectedVersion::no_stream(), new_notes(10, 2)});
  appends.push_back({"empty", ExpectedVersion::exact(7), {}});
  appends.push_back({"held", ExpectedVersion::exact(2), new_notes(12, 1)});
  appends.push_back({"a", ExpectedVersion::exact(2), new_notes(13, 1)});
  auto stored = append_to_streams<NoteEventCodec>(*store_, std::move(appends));
  ASSERT_TRUE(stored) << stored.error().message();
  ASSERT_EQ(stored->size(), 4u);
  EXPECT_EQ(versions(stored->at(0)), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(stored->at(1).empty());
  EXPECT_EQ(versions(stored->at(2)), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(versions(stored->at(3)), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(stored->at(3).front().stream_id, "a");
  EXPECT_EQ(versions(read("a")), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(count("pellarion_streams"), 2);

  // The failures published nothing; the success one notice per stream, in order.
  std::vector<std::pair<std::string, std::uint32_t>> notices;
  // Four entries give three notices, since the empty one publishes nothing. The two batches for
  // "a" are not merged: each has its own notice, in its place in the order.
  for (int i = 0; i < 3; ++i) {
    base::BroadcastReceipt<CommittedBatch> receipt = batches.receive();
    ASSERT_EQ(receipt.status, base::BroadcastStatus::kReceived);
    notices.emplace_back(receipt.value->stream_id, receipt.value->first_version);
  }
  EXPECT_EQ(notices,
            (std::vector<std::pair<std::string, std::uint32_t>>{{"a", 0}, {"held", 2}, {"a", 2}}));
}

TEST_P(Append, HeadTimeIsReadBeforeEachEventReadsItsOwn) {
  // A clock whose wall time moves on by one millisecond at every reading.
  class TickingClock final : public base::Clock {
   public:
    // Only the wall time is altered; steady time and waiting go to the real clock, so timeouts and
    // sleeps behave as usual.
    SteadyTime steady_now() const override { return base::real_clock().steady_now(); }
    SystemTime system_now() const override { return test_start() + ++ticks_ * 1ms; }
    void sleep_until(SteadyTime deadline) override { base::real_clock().sleep_until(deadline); }
    bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                    SteadyTime deadline, const std::function<bool()>& ready) override {
      return base::real_clock().wait_until(cv, lock, deadline, ready);
    }

   private:
    // Mutable because reading the time is const, and atomic so that readings from several threads
    // would still get different ticks.
    mutable std::atomic<int> ticks_{0};
  } ticking;
  // A store is given its clock when it is opened, so the fixture's store is closed and replaced by
  // one using the ticking clock.
  store_.reset();
  auto opened = open_event_store(url(), "pellarion", kBroadcastCapacity, ticking);
  ASSERT_TRUE(opened);
  store_ = *opened;

  auto stored = append("tick", ExpectedVersion::any(), new_notes(1, 3));
  ASSERT_TRUE(stored);
  std::vector<std::string> head_time =
      column("SELECT last_updated_utc FROM pellarion_streams WHERE id = 'tick'");
  std::vector<std::string> event_times =
      column("SELECT created_utc FROM pellarion_events ORDER BY version");
  ASSERT_EQ(event_times.size(), 3u);
  // The times can differ only if each has its own reading of the clock, and their order shows the
  // head's came first. Comparing them as text works while the fractions are equally long.
  EXPECT_LT(head_time.at(0), event_times[0]);
  EXPECT_LT(event_times[0], event_times[1]);
  EXPECT_LT(event_times[1], event_times[2]);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stored->at(i).created_utc.to_rfc3339_offset(), event_times[i]);
  }
  store_.reset();  // before the clock goes
}

TEST_P(Append, RacingWritersGetAConflictNeverADatabaseError) {
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    std::latch start(2);
    // Each writer fills only its own slot, and the slots are read after both joins, so they need
    // no lock.
    Result<std::vector<StoredEvent<NoteEvent>>> results[2];
    auto writer = [&](int which) {
      start.arrive_and_wait();
      // Both writers ask for the same version, which is free just once. In round 7 both expect 7:
      // one stores it, and the other must be told that 8 is next. Fresh random ids rule out a
      // clash of event ids as the cause.
      results[which] =
          append("race", ExpectedVersion::exact(static_cast<std::uint32_t>(round)),
                 {build_event_envelope<NoteEventCodec>(Uuid::new_v4(), std::nullopt, std::nullopt,
                                                       note("writer " + std::to_string(which)))});
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1);
    a.join();
    b.join();

    int successes = 0;
    for (const auto& result : results) {
      if (result) {
        ++successes;
        continue;
      }
      // A lock or unique-key failure passed on from the database would have another kind and stop
      // the test here.
      ASSERT_TRUE(result.error().is(EventStoreError::kConcurrencyConflict))
          << "round " << round << ": " << result.error().message();
      EXPECT_EQ(*result.error().payload<ConcurrencyConflict>(),
                (ConcurrencyConflict{"race", static_cast<std::uint32_t>(round),
                                     static_cast<std::uint32_t>(round + 1)}));
    }
    // The next round expects the stream to be exactly one event longer, so going on after a miss
    // would only produce misleading failures.
    ASSERT_EQ(successes, 1) << "round " << round;
  }
  EXPECT_EQ(count("pellarion_events"), kRounds);
}

TEST_P(Append, RacingWritersWithAnyAreSerialised) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 15;
  std::latch start(kThreads);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kPerThread; ++i) {
        NewEvent<NoteEvent> event = build_event_envelope<NoteEventCodec>(
            Uuid::new_v4(), std::nullopt, std::nullopt, note("x"));
        // With any() there is no expected version to miss, so a writer that meets another has to
        // wait its turn and then succeed. Failures are counted here and checked once the threads
        // have joined.
        if (!append("shared", ExpectedVersion::any(), {event})) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  auto all = read("shared");
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), std::size_t{kThreads * kPerThread});
  // Sixty events numbered 0 to 59 in order: no version was given out twice or skipped.
  for (std::size_t i = 0; i < all->size(); ++i) EXPECT_EQ((*all)[i].version, i);
  EXPECT_EQ(head("shared").at(0),
            std::to_string(kThreads * kPerThread - 1) + " 2025-03-02T12:00:00+00:00");
}

}  // namespace
}  // namespace pelr::store::testing
