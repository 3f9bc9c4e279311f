#pragma once

// A small event type of the tests' own, its codec and its aggregate, and a
// fixture that opens a real store on SQLite or on PostgreSQL. The store is
// generic over the codec, so these stand in for the domain's event types.

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/json/errors.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/scratch_dir.h"
#include "store/event_store.h"
#include "store/sql_pool.h"
#include "support/scratch_postgres.h"

namespace pelr::store::testing {

// {"type":"opened"|"noted"|"closed","text":"..."}
struct NoteEvent {
  std::string type;
  std::string text;

  friend bool operator==(const NoteEvent&, const NoteEvent&) = default;
};

struct NoteEventCodec {
  using Event = NoteEvent;
  static constexpr std::string_view kName = "note";

  static std::string write(const NoteEvent& event) {
    json::Writer w;
    w.begin_object();
    w.key("type");
    w.string(event.type);
    w.key("text");
    w.string(event.text);
    w.end_object();
    return w.take();
  }

  static Result<NoteEvent> read(std::string_view text) {
    Result<json::Value> value = json::parse(text);
    if (!value) return std::unexpected(value.error());
    const std::string* type = value->get("type").as_string();
    if (type == nullptr)
      return std::unexpected(json::at(json::missing_field("type"), value->position()));
    if (*type != "opened" && *type != "noted" && *type != "closed") {
      return std::unexpected(
          json::at(json::unknown_variant(*type, {"opened", "noted", "closed"}), value->position()));
    }
    const std::string* body = value->get("text").as_string();
    if (body == nullptr) return std::unexpected(json::missing_field("text"));
    return NoteEvent{*type, *body};
  }
};
static_assert(EventCodec<NoteEventCodec>);

// How many notes a stream holds and whether it is closed.
struct NoteAggregate {
  using Codec = NoteEventCodec;

  int notes = 0;
  bool open = false;
  std::vector<std::string> texts;

  void apply(const NoteEvent& event) {
    if (event.type == "opened") open = true;
    if (event.type == "closed") open = false;
    if (event.type == "noted") {
      ++notes;
      texts.push_back(event.text);
    }
  }
};
static_assert(Aggregate<NoteAggregate>);

inline NoteEvent note(std::string text) {
  return {"noted", std::move(text)};
}

// A fixed id per small number (0 to 99): 00000000-0000-4000-8000-0000000000nn.
inline Uuid id(int n) {
  EXPECT_TRUE(n >= 0 && n < 100) << n;
  return *Uuid::parse("00000000-0000-4000-8000-0000000000" + std::string(n < 10 ? "0" : "") +
                      std::to_string(n));
}

inline NewEvent<NoteEvent> new_note(int n, std::string text = "") {
  return build_event_envelope<NoteEventCodec>(
      id(n), std::nullopt, std::nullopt,
      note(text.empty() ? "note " + std::to_string(n) : std::move(text)));
}

// Events with ids from `first`, `count` of them.
inline std::vector<NewEvent<NoteEvent>> new_notes(int first, int count) {
  std::vector<NewEvent<NoteEvent>> events;
  for (int i = 0; i < count; ++i) events.push_back(new_note(first + i));
  return events;
}

template <class T>
std::string error_of(const Result<T>& r) {
  return r ? std::string("(no error)") : r.error().message();
}

// 2025-03-02T12:00:00Z, where the tests' clock starts.
inline std::chrono::system_clock::time_point test_start() {
  using namespace std::chrono;
  return sys_days{year{2025} / March / 2} + hours{12};
}

// The two databases every store test runs on.
enum class Backend { kSqlite, kPostgres };

inline std::string backend_name(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::kSqlite ? "sqlite" : "postgres";
}

// A real store named "pellarion" on the test's database: a SQLite file in a
// temporary folder, or a fresh schema on the PostgreSQL server. Where no
// PostgreSQL server can be had, every PostgreSQL test fails with the reason.
class StoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  StoreTest() : clock_(test_start()) {}

  void SetUp() override {
    if (postgres()) {
      std::expected<test_support::PostgresSchema, std::string> schema =
          test_support::PostgresSchema::create(test_support::test_postgres_url());
      ASSERT_TRUE(schema) << "no PostgreSQL server for the tests: " << schema.error();
      schema_.emplace(std::move(*schema));
    }
    Result<std::shared_ptr<SqlEventStore>> opened =
        open_event_store(url(), "pellarion", kBroadcastCapacity, clock_);
    ASSERT_TRUE(opened) << opened.error().message();
    store_ = *opened;
  }

  bool postgres() const { return GetParam() == Backend::kPostgres; }
  SqlDialect dialect() const { return postgres() ? SqlDialect::kPostgres : SqlDialect::kSqlite; }

  std::string path() const { return dir_.file("pellarion-events.sqlite3"); }
  std::string url() const { return schema_ ? schema_->url() : "sqlite://" + path() + "?mode=rwc"; }

  // A connection of the tests' own, to seed and inspect rows directly.
  // Statements take "?" placeholders on both databases.
  SqlConnection& raw() {
    if (!raw_) {
      Result<std::unique_ptr<SqlPool>> pool = open_sql_pool(url(), clock_);
      EXPECT_TRUE(pool) << pool.error().message();
      raw_pool_ = std::move(*pool);
      Result<std::unique_ptr<SqlConnection>> connection = raw_pool_->acquire();
      EXPECT_TRUE(connection) << connection.error().message();
      raw_ = std::move(*connection);
    }
    return *raw_;
  }

  std::unique_ptr<SqlStatement> prepare(std::string_view sql) {
    Result<std::unique_ptr<SqlStatement>> statement =
        raw().prepare(rewrite_placeholders(dialect(), sql));
    EXPECT_TRUE(statement) << statement.error().message() << "\n" << sql;
    return statement ? std::move(*statement) : nullptr;
  }

  void exec(std::string_view sql) {
    Result<void> done = raw().execute(sql);
    ASSERT_TRUE(done) << done.error().message() << "\n" << sql;
  }

  // The first column of every row of `sql`, as text.
  std::vector<std::string> column(std::string_view sql) {
    std::vector<std::string> out;
    std::unique_ptr<SqlStatement> statement = prepare(sql);
    if (!statement) return out;
    for (;;) {
      Result<bool> row = statement->step();
      EXPECT_TRUE(row) << row.error().message() << "\n" << sql;
      if (!row || !*row) break;
      out.push_back(statement->column_kind(0) == ColumnKind::kNull ? "NULL"
                                                                   : statement->column_text(0));
    }
    return out;
  }

  std::int64_t count(std::string_view table) {
    return std::stoll(column("SELECT count(*) FROM " + std::string(table)).at(0));
  }

  // A head row written directly.
  void seed_head(std::string_view stream, std::int64_t last_version,
                 std::string_view updated = "2025-03-01T09:15:00+00:00") {
    exec("INSERT INTO pellarion_streams VALUES ('" + std::string(stream) + "', " +
         std::to_string(last_version) + ", '" + std::string(updated) + "')");
  }

  Result<std::vector<StoredEvent<NoteEvent>>> append(std::string_view stream,
                                                     ExpectedVersion expected,
                                                     std::vector<NewEvent<NoteEvent>> events) {
    return append_to_stream<NoteEventCodec>(*store_, stream, expected, std::move(events));
  }

  Result<std::vector<StoredEvent<NoteEvent>>> read(std::string_view stream,
                                                   StreamReadRange range = StreamReadRange::all()) {
    return read_stream<NoteEventCodec>(*store_, stream, range);
  }

  // Declared first so that it goes last, after every connection into it.
  std::optional<test_support::PostgresSchema> schema_;
  pelr::testing::ScratchDir dir_;
  base::ManualClock clock_;
  std::shared_ptr<SqlEventStore> store_;
  std::unique_ptr<SqlPool> raw_pool_;
  std::unique_ptr<SqlConnection> raw_;
};

// Runs every TEST_P of `suite` on both databases.
#define PELR_ON_BOTH_DATABASES(suite)        \
  INSTANTIATE_TEST_SUITE_P(Databases, suite, \
                           ::testing::Values(Backend::kSqlite, Backend::kPostgres), backend_name)

}  // namespace pelr::store::testing
