#pragma once

// A fixture with a real event store and a real read-model database in a
// temporary folder, the read tables prepared, and helpers that append events
// through the store and apply the stored events as the command actor does.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/scratch_dir.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/pool.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/chat/chat_event.h"
#include "domain/documents/document_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "domain/tabular/table_event.h"
#include "domain/workflows/workflow_event.h"
#include "readmodel/chat_rows.h"
#include "readmodel/database.h"
#include "readmodel/draft_rows.h"
#include "readmodel/matter_document_rows.h"
#include "readmodel/row_writer.h"
#include "readmodel/schema.h"
#include "readmodel/tabular_rows.h"
#include "readmodel/workflow_rows.h"
#include "store/event_store.h"

namespace pelr::readmodel::testing {

namespace d = pelr::domain;

// A fixed id per number: 00000000-0000-4000-8000-00000000nnnn (0 to 9999).
inline Uuid id(int n) {
  std::string digits = std::to_string(n);
  return *Uuid::parse("00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits);
}
inline std::string id_text(int n) {
  return id(n).to_string();
}

inline UtcTime at(std::string_view rfc3339) {
  return *UtcTime::parse_rfc3339_lenient(rfc3339);
}

template <class T>
std::string error_of(const Result<T>& r) {
  return r ? std::string("(no error)") : r.error().message();
}

// 2025-03-02T12:00:00Z, where the store's clock starts.
inline std::chrono::system_clock::time_point test_start() {
  using namespace std::chrono;
  return sys_days{year{2025} / March / 2} + hours{12};
}

class ReadModelTest : public ::testing::Test {
 protected:
  ReadModelTest() : clock_(test_start()) {}

  void SetUp() override {
    auto store =
        store::open_event_store("sqlite://" + dir_.file("pellarion-events.sqlite3") + "?mode=rwc",
                                "pellarion", store::kBroadcastCapacity, clock_);
    ASSERT_TRUE(store) << store.error().message();
    store_ = *store;
    auto pool = open_read_model_pool(dir_.file("pellarion.sqlite3"), clock_);
    ASSERT_TRUE(pool) << pool.error().message();
    pool_.emplace(*pool);
    auto prepared = prepare_read_tables(*pool_);
    ASSERT_TRUE(prepared) << prepared.error().message();
  }

  void TearDown() override {
    writer_.reset();
    writer_connection_.reset();
  }

  // The writer the live updates go through, on a connection of its own.
  RowWriter& writer() {
    if (!writer_) {
      auto connection = pool_->acquire();
      EXPECT_TRUE(connection) << connection.error().message();
      writer_connection_.emplace(std::move(*connection));
      writer_ = std::make_unique<RowWriter>(**writer_connection_);
    }
    return *writer_;
  }

  // A connection of the tests' own to the read-model file.
  base::sqlite::Connection& raw() {
    if (!raw_) {
      auto connection = base::sqlite::Connection::open(dir_.file("pellarion.sqlite3"), {});
      EXPECT_TRUE(connection) << connection.error().message();
      raw_ = std::make_unique<base::sqlite::Connection>(std::move(*connection));
    }
    return *raw_;
  }

  void exec(std::string_view sql) {
    auto done = raw().execute(sql);
    ASSERT_TRUE(done) << done.error().message() << "\n" << sql;
  }

  // Every row of `sql`, its columns joined by "|", NULL as NULL.
  std::vector<std::string> rows(std::string_view sql) {
    std::vector<std::string> out;
    auto statement = raw().prepare(sql);
    EXPECT_TRUE(statement) << statement.error().message() << "\n" << sql;
    if (!statement) return out;
    while (statement->step().value_or(false)) {
      std::string row;
      for (int c = 0; c < statement->column_count(); ++c) {
        if (c > 0) row += "|";
        row += statement->column_type(c) == base::sqlite::ColumnType::kNull
                   ? "NULL"
                   : statement->column_text(c);
      }
      out.push_back(std::move(row));
    }
    return out;
  }

  // The one value of a one-row, one-column query.
  std::string value(std::string_view sql) {
    std::vector<std::string> all = rows(sql);
    EXPECT_EQ(all.size(), 1u) << sql;
    return all.empty() ? "" : all.front();
  }

  // Every row of all eleven tables, sorted per table: what a rebuild must equal.
  std::map<std::string, std::vector<std::string>> dump() {
    std::map<std::string, std::vector<std::string>> out;
    for (TableGroup group : kTableGroups) {
      for (std::string_view table : table_names(group)) {
        std::vector<std::string> all = rows("SELECT * FROM " + std::string(table));
        std::sort(all.begin(), all.end());
        out[std::string(table)] = std::move(all);
      }
    }
    return out;
  }

  // Appends one event with any(), a second after the previous append.
  template <class Codec>
  store::StoredEvent<typename Codec::Event> append(const std::string& stream,
                                                   typename Codec::Event event) {
    clock_.advance(std::chrono::seconds(1));
    std::vector<store::NewEvent<typename Codec::Event>> batch;
    batch.push_back(store::build_event_envelope<Codec>(Uuid::new_v4(), std::nullopt, std::nullopt,
                                                       std::move(event)));
    auto stored =
        store::append_to_stream<Codec>(*store_, stream, store::ExpectedVersion::any(), batch);
    EXPECT_TRUE(stored) << stored.error().message();
    return stored->at(0);
  }

  // Appended and applied, as the command actor does after an append; the row
  // update's result.
  Result<void> matter(const Uuid& matter_id, d::matters::MatterEvent event) {
    auto stored = append<d::matters::MatterEventCodec>(d::matter_stream_id(matter_id), event);
    return apply_matter_event(writer(), matter_id, stored);
  }
  Result<void> document(d::documents::DocumentEvent event) {
    Uuid document_id = std::visit([](const auto& e) { return e.document_id; }, event);
    auto stored =
        append<d::documents::DocumentEventCodec>(d::document_stream_id(document_id), event);
    return apply_document_event(writer(), stored);
  }
  Result<void> chat(const Uuid& matter_id, d::chat::ChatEvent event) {
    auto stored = append<d::chat::ChatEventCodec>(d::chat_stream_id(matter_id), event);
    return apply_chat_event(writer(), matter_id, stored);
  }
  Result<void> workflow(const Uuid& workflow_id, d::workflows::WorkflowEvent event) {
    auto stored =
        append<d::workflows::WorkflowEventCodec>(d::workflow_stream_id(workflow_id), event);
    return apply_workflow_event(writer(), workflow_id, stored);
  }
  Result<void> table(const Uuid& table_id, d::tabular::TableEvent event) {
    auto stored = append<d::tabular::TableEventCodec>(d::table_stream_id(table_id), event);
    return apply_table_event(writer(), table_id, stored);
  }
  Result<void> draft(const Uuid& draft_id, d::drafting::DraftEvent event) {
    auto stored = append<d::drafting::DraftEventCodec>(d::draft_stream_id(draft_id), event);
    return apply_draft_event(writer(), draft_id, stored);
  }

  // The time the store gives the next append (see append()), as the tables
  // store it.
  std::string next_recorded() const {
    return UtcTime::from_system(clock_.system_now() + std::chrono::seconds(1)).to_rfc3339_offset();
  }

  pelr::testing::ScratchDir dir_;
  base::ManualClock clock_;
  std::shared_ptr<store::SqlEventStore> store_;
  std::optional<base::sqlite::Pool> pool_;
  std::optional<base::sqlite::PooledConnection> writer_connection_;
  std::unique_ptr<RowWriter> writer_;
  std::unique_ptr<base::sqlite::Connection> raw_;
};

// The step of a live update succeeded.
#define ASSERT_APPLIED(update)                           \
  do {                                                   \
    auto applied_ = (update);                            \
    ASSERT_TRUE(applied_) << applied_.error().message(); \
  } while (false)

}  // namespace pelr::readmodel::testing
