// Listing streams: the filters as SQL, what each lists, and head decoding.

#include "store_test_support.h"

namespace pelr::store::testing {
namespace {

using namespace std::chrono_literals;

TEST(StreamsFilter, ConditionsAndBoundValues) {
  UtcTime t1 = *UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00.5Z");
  UtcTime t2 = *UtcTime::parse_rfc3339_strict("2025-03-01T11:15:00+02:00");
  using Values = std::vector<FilterSql::BoundValue>;
  struct Case {
    StreamsReadFilter filter;
    FilterSql sql;
  };
  for (const Case& c : std::vector<Case>{
           {StreamsReadFilter::all(), {"1 = 1", Values{}}},
           {StreamsReadFilter::id_prefix("matter-"), {"s.id LIKE ?", Values{"matter-%"}}},
           {StreamsReadFilter::id_prefix("a_b%"), {"s.id LIKE ?", Values{"a_b%%"}}},
           {StreamsReadFilter::last_version_below(1),
            {"s.last_version < ?", Values{std::int64_t{1}}}},
           {StreamsReadFilter::last_version_above(kMaxVersion),
            {"s.last_version > ?", Values{std::int64_t{4294967295}}}},
           {StreamsReadFilter::last_version_between(3, 1),
            {"s.last_version >= ? AND s.last_version <= ?",
             Values{std::int64_t{3}, std::int64_t{1}}}},
           {StreamsReadFilter::updated_before(t1),
            {"s.last_updated_utc < ?", Values{"2025-03-01T09:15:00.500+00:00"}}},
           {StreamsReadFilter::updated_after(t2),
            {"s.last_updated_utc > ?", Values{"2025-03-01T09:15:00+00:00"}}},
           {StreamsReadFilter::updated_between(t1, t2),
            {"s.last_updated_utc >= ? AND s.last_updated_utc <= ?",
             Values{"2025-03-01T09:15:00.500+00:00", "2025-03-01T09:15:00+00:00"}}},
       }) {
    EXPECT_EQ(build_streams_filter(c.filter), c.sql) << c.sql.condition;
  }
}

class List : public StoreTest {
 protected:
  // Streams b, a, c, matter-1, matter-10, MATTER-2, chat-1, axb-1, a_b-2 with
  // 1, 2, 3, ... events, each one second after the one before.
  void SetUp() override {
    StoreTest::SetUp();
    int next_id = 1;
    int events = 1;
    for (std::string stream :
         {"b", "a", "c", "matter-1", "matter-10", "MATTER-2", "chat-1", "axb-1", "a_b-2"}) {
      ASSERT_TRUE(append(stream, ExpectedVersion::no_stream(), new_notes(next_id, events)));
      next_id += events;
      ++events;
      clock_.advance(1s);
    }
  }

  std::vector<std::string> ids(const StreamsReadFilter& filter) {
    Result<std::vector<StreamInfo>> streams = read_streams(*store_, filter);
    EXPECT_TRUE(streams) << streams.error().message();
    std::vector<std::string> out;
    if (streams) {
      for (const StreamInfo& info : *streams) out.push_back(info.id);
    }
    return out;
  }

  static UtcTime at_second(int n) { return UtcTime::from_system(test_start() + n * 1s); }
};

TEST_F(List, EachFilterListsItsStreamsInFirstEventOrder) {
  using Ids = std::vector<std::string>;
  struct Case {
    StreamsReadFilter filter;
    Ids expected;
  };
  for (const Case& c : std::vector<Case>{
           {StreamsReadFilter::all(),
            Ids{"b", "a", "c", "matter-1", "matter-10", "MATTER-2", "chat-1", "axb-1", "a_b-2"}},
           {StreamsReadFilter::id_prefix("matter-"), Ids{"matter-1", "matter-10", "MATTER-2"}},
           {StreamsReadFilter::id_prefix("MATTER-"), Ids{"matter-1", "matter-10", "MATTER-2"}},
           {StreamsReadFilter::id_prefix("matter-1"), Ids{"matter-1", "matter-10"}},
           {StreamsReadFilter::id_prefix("a_b"), Ids{"axb-1", "a_b-2"}},
           {StreamsReadFilter::id_prefix("chat-1"), Ids{"chat-1"}},
           {StreamsReadFilter::id_prefix("scope-"), Ids{}},
           {StreamsReadFilter::last_version_below(1), Ids{"b"}},
           {StreamsReadFilter::last_version_below(3), Ids{"b", "a", "c"}},
           {StreamsReadFilter::last_version_above(6), Ids{"axb-1", "a_b-2"}},
           {StreamsReadFilter::last_version_above(kMaxVersion), Ids{}},
           {StreamsReadFilter::last_version_between(1, 3), Ids{"a", "c", "matter-1"}},
           {StreamsReadFilter::last_version_between(3, 1), Ids{}},
           {StreamsReadFilter::updated_before(at_second(2)), Ids{"b", "a"}},
           {StreamsReadFilter::updated_after(at_second(6)), Ids{"axb-1", "a_b-2"}},
           {StreamsReadFilter::updated_between(at_second(2), at_second(3)), Ids{"c", "matter-1"}},
           // An instant with a fraction sorts between the whole seconds around it.
           {StreamsReadFilter::updated_between(UtcTime::from_system(test_start() + 1500ms),
                                               at_second(3)),
            Ids{"c", "matter-1"}},
       }) {
    EXPECT_EQ(ids(c.filter), c.expected) << build_streams_filter(c.filter).condition;
  }
  EXPECT_EQ(ids(StreamsReadFilter::updated_after(UtcTime::from_system(test_start() + 7s + 500ms))),
            std::vector<std::string>{"a_b-2"});
}

TEST_F(List, HeadsCarryTheirLastVersionAndTime) {
  Result<std::vector<StreamInfo>> streams =
      read_streams(*store_, StreamsReadFilter::id_prefix("c"));
  ASSERT_TRUE(streams);
  ASSERT_EQ(streams->size(), 2u);
  EXPECT_EQ(streams->at(0), (StreamInfo{"c", 2, at_second(2)}));
  EXPECT_EQ(streams->at(1), (StreamInfo{"chat-1", 6, at_second(6)}));
}

TEST(ListEmpty, AnEmptyStoreListsNothing) {
  pelr::testing::ScratchDir dir;
  auto store = open_event_store("sqlite://" + dir.file("e.sqlite3") + "?mode=rwc", "pellarion",
                                kBroadcastCapacity);
  ASSERT_TRUE(store);
  Result<std::vector<StreamInfo>> streams = read_streams(**store, StreamsReadFilter::all());
  ASSERT_TRUE(streams);
  EXPECT_TRUE(streams->empty());
}

TEST_F(List, StoredHeadsAreDecodedStrictly) {
  exec("INSERT INTO pellarion_streams VALUES ('wide', 4294967296, '2025-03-01T09:15:00Z')");
  Result<std::vector<StreamInfo>> wide =
      read_streams(*store_, StreamsReadFilter::id_prefix("wide"));
  ASSERT_TRUE(wide) << wide.error().message();
  EXPECT_EQ(wide->at(0).last_version, 0u);

  struct Case {
    std::string row;
    EventStoreError kind;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"('bad', 0, '2025-03-01T09:15:00')", EventStoreError::kRowDecode,
            "failed to parse datetime for field 'last_updated_utc' (value: "
            "\"2025-03-01T09:15:00\"): " +
                UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00").error().message()},
           {"('bad', 'abc', '2025-03-01T09:15:00Z')", EventStoreError::kDatabase,
            "error reading column \"last_version\": found TEXT where INTEGER was expected"},
           {"('bad', 0, X'00')", EventStoreError::kDatabase,
            "error reading column \"last_updated_utc\": found BLOB where TEXT was expected"},
       }) {
    exec("DELETE FROM pellarion_streams WHERE id = 'bad'");
    exec("INSERT INTO pellarion_streams VALUES " + c.row);
    // Every listing that lets the row through fails; one that does not, succeeds.
    for (const StreamsReadFilter& filter :
         {StreamsReadFilter::all(), StreamsReadFilter::id_prefix("ba")}) {
      Result<std::vector<StreamInfo>> streams = read_streams(*store_, filter);
      ASSERT_FALSE(streams) << c.row;
      EXPECT_TRUE(streams.error().is(c.kind)) << c.row;
      EXPECT_EQ(streams.error().message(), c.message);
    }
    EXPECT_EQ(ids(StreamsReadFilter::id_prefix("matter-")).size(), 3u);
  }
}

}  // namespace
}  // namespace pelr::store::testing
