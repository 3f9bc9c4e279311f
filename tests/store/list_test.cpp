// Listing streams: the filters as SQL, what each lists, and head decoding.

#include <algorithm>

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
           {StreamsReadFilter::id("a_b%"), {"s.id = ?", Values{"a_b%"}}},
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

  // In the database's order: on SQLite the order of the first events; on
  // PostgreSQL whatever order the plan gives, so sorted there.
  std::vector<std::string> in_database_order(std::vector<std::string> ids) {
    if (postgres()) std::sort(ids.begin(), ids.end());
    return ids;
  }

  static UtcTime at_second(int n) { return UtcTime::from_system(test_start() + n * 1s); }
};

PELR_ON_BOTH_DATABASES(List);

TEST_P(List, EachFilterListsItsStreamsInFirstEventOrder) {
  using Ids = std::vector<std::string>;
  struct Case {
    StreamsReadFilter filter;
    Ids expected;
    // Where PostgreSQL lists others: its LIKE tells upper from lower case.
    std::optional<Ids> on_postgres = std::nullopt;
  };
  for (const Case& c : std::vector<Case>{
           {StreamsReadFilter::all(),
            Ids{"b", "a", "c", "matter-1", "matter-10", "MATTER-2", "chat-1", "axb-1", "a_b-2"}},
           {StreamsReadFilter::id_prefix("matter-"), Ids{"matter-1", "matter-10", "MATTER-2"},
            Ids{"matter-1", "matter-10"}},
           {StreamsReadFilter::id_prefix("MATTER-"), Ids{"matter-1", "matter-10", "MATTER-2"},
            Ids{"MATTER-2"}},
           {StreamsReadFilter::id_prefix("matter-1"), Ids{"matter-1", "matter-10"}},
           {StreamsReadFilter::id_prefix("a_b"), Ids{"axb-1", "a_b-2"}},
           {StreamsReadFilter::id_prefix("chat-1"), Ids{"chat-1"}},
           {StreamsReadFilter::id_prefix("scope-"), Ids{}},
           {StreamsReadFilter::id("matter-1"), Ids{"matter-1"}},
           {StreamsReadFilter::id("MATTER-1"), Ids{}},
           {StreamsReadFilter::id("a_b"), Ids{}},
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
    EXPECT_EQ(in_database_order(ids(c.filter)),
              in_database_order(postgres() && c.on_postgres ? *c.on_postgres : c.expected))
        << build_streams_filter(c.filter).condition;
  }
  EXPECT_EQ(ids(StreamsReadFilter::updated_after(UtcTime::from_system(test_start() + 7s + 500ms))),
            std::vector<std::string>{"a_b-2"});
}

TEST_P(List, HeadsCarryTheirLastVersionAndTime) {
  Result<std::vector<StreamInfo>> streams =
      read_streams(*store_, StreamsReadFilter::id_prefix("c"));
  ASSERT_TRUE(streams);
  ASSERT_EQ(streams->size(), 2u);
  EXPECT_EQ(streams->at(0), (StreamInfo{"c", 2, at_second(2)}));
  EXPECT_EQ(streams->at(1), (StreamInfo{"chat-1", 6, at_second(6)}));
}

class EmptyStore : public StoreTest {};
PELR_ON_BOTH_DATABASES(EmptyStore);

TEST_P(EmptyStore, ListsNothing) {
  for (const StreamsReadFilter& filter :
       {StreamsReadFilter::all(), StreamsReadFilter::id_prefix("matter-")}) {
    Result<std::vector<StreamInfo>> streams = read_streams(*store_, filter);
    ASSERT_TRUE(streams) << streams.error().message();
    EXPECT_TRUE(streams->empty());
  }
}

TEST_P(List, StoredHeadsAreDecodedStrictly) {
  exec("INSERT INTO pellarion_streams VALUES ('wide', 4294967296, '2025-03-01T09:15:00Z')");
  Result<std::vector<StreamInfo>> wide =
      read_streams(*store_, StreamsReadFilter::id_prefix("wide"));
  ASSERT_TRUE(wide) << wide.error().message();
  EXPECT_EQ(wide->at(0).last_version, 0u);

  // A value of the wrong type: SQLite stores it as given; PostgreSQL only once
  // the column itself has another type, which `undo` gives back afterwards.
  struct Case {
    std::string row;
    std::string postgres_row;
    std::string postgres_change;
    std::string postgres_undo;
    EventStoreError kind;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"('bad', 0, '2025-03-01T09:15:00')", "('bad', 0, '2025-03-01T09:15:00')", "", "",
            EventStoreError::kRowDecode,
            "failed to parse datetime for field 'last_updated_utc' (value: "
            "\"2025-03-01T09:15:00\"): " +
                UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00").error().message()},
           {"('bad', 'abc', '2025-03-01T09:15:00Z')", "('bad', 'abc', '2025-03-01T09:15:00Z')",
            "ALTER COLUMN last_version TYPE text",
            "ALTER COLUMN last_version TYPE bigint USING last_version::bigint",
            EventStoreError::kDatabase,
            "error reading column \"last_version\": found TEXT where INTEGER was expected"},
           {"('bad', 0, X'00')", "('bad', 0, '\\x00')",
            "ALTER COLUMN last_updated_utc TYPE bytea USING last_updated_utc::bytea",
            "ALTER COLUMN last_updated_utc TYPE text USING convert_from(last_updated_utc, 'UTF8')",
            EventStoreError::kDatabase,
            "error reading column \"last_updated_utc\": found BLOB where TEXT was expected"},
       }) {
    bool change = postgres() && !c.postgres_change.empty();
    if (change) exec("ALTER TABLE pellarion_streams " + c.postgres_change);
    exec("INSERT INTO pellarion_streams VALUES " + (postgres() ? c.postgres_row : c.row));
    // Every listing that lets the row through fails ...
    for (const StreamsReadFilter& filter :
         {StreamsReadFilter::all(), StreamsReadFilter::id_prefix("ba")}) {
      Result<std::vector<StreamInfo>> streams = read_streams(*store_, filter);
      ASSERT_FALSE(streams) << c.row;
      EXPECT_TRUE(streams.error().is(c.kind)) << c.row;
      EXPECT_EQ(streams.error().message(), c.message);
    }
    // ... and one that does not, succeeds.
    if (!change) {
      EXPECT_EQ(ids(StreamsReadFilter::id_prefix("matter-1")).size(), 2u);
    }
    exec("DELETE FROM pellarion_streams WHERE id = 'bad'");
    if (change) exec("ALTER TABLE pellarion_streams " + c.postgres_undo);
  }
  EXPECT_EQ(ids(StreamsReadFilter::id_prefix("matter-1")).size(), 2u);
}

// Ids that sit at the edges of the index's ranges: every case of a prefix,
// LIKE's wildcards inside ids and prefixes, the ASCII signs that fall between
// the upper- and the lower-case letters (where a case-folded range could end
// in the wrong place), and letters outside ASCII, whose case LIKE does not fold.
class PrefixRows : public StoreTest {
 protected:
  std::vector<std::string> ids_listed(std::string_view prefix) {
    Result<std::vector<StreamInfo>> streams =
        read_streams(*store_, StreamsReadFilter::id_prefix(std::string(prefix)));
    EXPECT_TRUE(streams) << streams.error().message();
    std::vector<std::string> out;
    if (streams) {
      for (const StreamInfo& info : *streams) out.push_back(info.id);
    }
    return out;
  }

  // On SQLite the order of the first events (the rowid's); on PostgreSQL any.
  std::vector<std::string> in_database_order(std::vector<std::string> ids) {
    if (postgres()) std::sort(ids.begin(), ids.end());
    return ids;
  }
};
PELR_ON_BOTH_DATABASES(PrefixRows);

TEST_P(PrefixRows, TheIndexedListingGivesTheRowsOfAFullScan) {
  const std::vector<std::string> ids{
      "matter-1", "MATTER-2", "Matter-3", "matter-10", "matter_4", "matter%5", "matterx6",
      "mattes-7", "matter",   "matte",    "a_b-1",     "axb-2",    "a%b-3",    "A_B-4",
      "@x",       "[x",       "\\x",      "]x",        "^x",       "`x",       "{x",
      "zz",       "Z[",       "z[",       "ZZ",        "z",        "é-1",      "É-2",
      "e-3",      "E-4",      "\x7f",     "~",         "matter-é", "MATTER-É"};
  for (const std::string& id : ids) {
    std::unique_ptr<SqlStatement> insert =
        prepare("INSERT INTO pellarion_streams VALUES (?, 1, '2025-03-01T09:15:00+00:00')");
    ASSERT_TRUE(insert);
    ASSERT_TRUE(insert->bind_text(1, id));
    ASSERT_TRUE(insert->step()) << id;
  }

  // The same LIKE over an expression no index holds: a scan of every row.
  std::size_t matched = 0;
  for (const char* prefix :
       {"",    "matter", "MATTER-", "matter-1", "matter_",  "matter%",  "mAtTeR", "a_b",
        "A%B", "%",      "_",       "@",        "[",        "\\",       "]",      "^",
        "`",   "{",      "Z",       "z[",       "Z[",       "zz",       "é",      "É",
        "e",   "E",      "~",       "\x7f",     "matter-é", "matter-É", "nothing"}) {
    std::unique_ptr<SqlStatement> scan =
        prepare(std::string("SELECT id FROM pellarion_streams WHERE (id || '') LIKE ?") +
                (postgres() ? "" : " ORDER BY rowid"));
    ASSERT_TRUE(scan);
    ASSERT_TRUE(scan->bind_text(1, std::string(prefix) + "%"));
    std::vector<std::string> expected;
    while (scan->step().value_or(false)) expected.push_back(scan->column_text(0));
    matched += expected.size();
    EXPECT_EQ(in_database_order(ids_listed(prefix)), in_database_order(expected))
        << "prefix " << prefix;
  }
  EXPECT_GT(matched, ids.size());  // the table of prefixes does find rows
}

// 100,000 streams, as a firm's store holds after some years: a listing by a
// prefix that few of them share, as the chat path lists one stream, must be
// served by the prefix index, never by reading the whole table.
class PrefixIndex : public StoreTest {};
PELR_ON_BOTH_DATABASES(PrefixIndex);

TEST_P(PrefixIndex, ListingsByPrefixDoNotScanTheTable) {
  exec(postgres() ? "INSERT INTO pellarion_streams SELECT kind || lpad(n::text, 6, '0'), 0, "
                    "'2025-03-01T09:15:00+00:00' FROM generate_series(1, 50000) AS n, "
                    "(VALUES ('matter-'), ('chat-')) AS kinds(kind)"
                  : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "50000) INSERT INTO pellarion_streams SELECT kind || substr('00000' || i, "
                    "-6), 0, '2025-03-01T09:15:00+00:00' FROM n, (SELECT 'matter-' AS kind "
                    "UNION ALL SELECT 'chat-')");
  exec("ANALYZE pellarion_streams");
  ASSERT_EQ(count("pellarion_streams"), 100'000);

  struct Case {
    std::string prefix;
    std::size_t listed;
  };
  for (const Case& c :
       std::vector<Case>{{"chat-000123", 1}, {"matter-0001", 100}, {"MATTER-0001", 100}}) {
    Result<std::vector<StreamInfo>> listed =
        read_streams(*store_, StreamsReadFilter::id_prefix(c.prefix));
    ASSERT_TRUE(listed) << listed.error().message();
    // PostgreSQL's LIKE tells upper from lower case.
    EXPECT_EQ(listed->size(), postgres() && c.prefix.starts_with("MATTER") ? 0 : c.listed)
        << c.prefix;

    // The plan of the very statement the listing runs, with its value bound.
    std::unique_ptr<SqlStatement> explain = prepare(
        (postgres() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") +
        listing_statement(*store_, build_streams_filter(StreamsReadFilter::id_prefix(c.prefix))));
    ASSERT_TRUE(explain);
    ASSERT_TRUE(explain->bind_text(1, c.prefix + "%"));
    std::string plan;
    while (explain->step().value_or(false)) plan += explain->column_text(postgres() ? 0 : 3) + "\n";
    EXPECT_EQ(plan.find(postgres() ? "Seq Scan" : "SCAN"), std::string::npos) << plan;
    EXPECT_NE(plan.find(postgres() ? "pellarion_streams_id_prefix" : "pellarion_streams_id_nocase"),
              std::string::npos)
        << plan;
  }
}

}  // namespace
}  // namespace pelr::store::testing
