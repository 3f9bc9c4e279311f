#pragma once

// What the event store benchmarks share: an event type with a JSON codec of
// the size and shape of a typical stored event, and a fresh store opened as
// the application opens it, on either database: a SQLite file in a temporary
// folder (WAL, synchronous=FULL), or a schema of its own on a scratch
// PostgreSQL server that commits durably too (tools/scratch-postgres, started
// once per program run).

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/json/errors.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "store/event_store.h"
#include "support/scratch_postgres.h"

namespace pelr::store::bench {

// About 200 bytes of JSON, like a matter's detailsEdited.
struct BenchEvent {
  std::string title;
  std::string client;
};

struct BenchEventCodec {
  using Event = BenchEvent;
  static constexpr std::string_view kName = "bench";

  static std::string write(const BenchEvent& event) {
    json::Writer w;
    w.begin_object();
    w.key("type");
    w.string("detailsEdited");
    w.key("title");
    w.string(event.title);
    w.key("client");
    w.string(event.client);
    w.key("edited_at");
    w.string("2025-03-01T09:15:00.250Z");
    w.end_object();
    return w.take();
  }

  static Result<BenchEvent> read(std::string_view text) {
    Result<json::Value> value = json::parse(text);
    if (!value) return std::unexpected(value.error());
    const std::string* title = value->get("title").as_string();
    const std::string* client = value->get("client").as_string();
    if (title == nullptr || client == nullptr) {
      return std::unexpected(json::missing_field(title == nullptr ? "title" : "client"));
    }
    return BenchEvent{*title, *client};
  }
};

// One event's data, as a command decides it.
inline BenchEvent bench_event_data() {
  return {"Acquisition of the Northern Portfolio by Harbour Holdings Limited",
          "Harbour Holdings Limited (registered number 01234567)"};
}

// The same event as the store is handed it: with its new id.
inline NewEvent<BenchEvent> bench_event() {
  return build_event_envelope<BenchEventCodec>(Uuid::new_v4(), std::nullopt, std::nullopt,
                                               bench_event_data());
}

enum class Database { kSqlite, kPostgres };

// The durable PostgreSQL server of this program run, started on first use.
inline const std::expected<std::string, std::string>& bench_postgres_url() {
  static const std::expected<test_support::ScratchPostgres, std::string> server =
      test_support::ScratchPostgres::start(/*durable=*/true);
  static const std::expected<std::string, std::string> url =
      server ? std::expected<std::string, std::string>(server->url())
             : std::unexpected(server.error());
  return url;
}

// A store on an empty database, removed at the end. ok() is false, with the
// reason in error(), when the database could not be had.
class ScratchStore {
 public:
  // A SQLite store's file goes in a new folder under `parent`.
  explicit ScratchStore(Database database, const std::filesystem::path& parent =
                                               std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / "pelr-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    std::string url = "sqlite://" + (dir_ / "events.sqlite3").string() + "?mode=rwc";
    if (database == Database::kPostgres) {
      std::expected<test_support::PostgresSchema, std::string> schema =
          test_support::PostgresSchema::create(bench_postgres_url());
      if (!schema) {
        error_ = schema.error();
        return;
      }
      schema_.emplace(std::move(*schema));
      url = schema_->url();
    }
    Result<std::shared_ptr<SqlEventStore>> store =
        open_event_store(url, "pellarion", kBroadcastCapacity);
    if (!store) {
      error_ = store.error().message();
      return;
    }
    store_ = *store;
  }
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;
  ~ScratchStore() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool ok() const { return store_ != nullptr; }
  const std::string& error() const { return error_; }
  const SqlEventStore& operator*() const { return *store_; }

 private:
  std::optional<test_support::PostgresSchema> schema_;  // goes after the store
  std::filesystem::path dir_;
  std::shared_ptr<SqlEventStore> store_;
  std::string error_;
};

}  // namespace pelr::store::bench
