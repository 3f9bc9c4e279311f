/*
 * Appends batches of events to one or more streams in a single write transaction and publishes
 * them afterwards. append_pending wraps its one stream for append_pending_to_streams, which checks
 * sizes, opens the transaction and runs stage_append for each stream that has events. stage_append
 * locks the stream, reads its head, gets the version range from plan_append, and writes the new
 * head and the rows. The lock must come before the head is read, and publishing must wait for the
 * commit. An error at any step returns early with the transaction uncommitted.
 */
#include "store/append.h"

#include <memory>

#include "store/errors.h"
#include "store/list.h"
#include "store/sql_transaction.h"

namespace pelr::store {

namespace {

// SQLite's BEGIN IMMEDIATE already holds the database's one write lock.
// PostgreSQL locks rows, and a stream without a head has no row to lock: two
// first appends would both find no head, and the second would then fail on
// UNIQUE(stream_id, version) instead of with a conflict. A lock held until the
// transaction ends, keyed on the store and the stream, makes the appends of
// one stream, existing or not, take turns, and leaves other streams free (two
// ids that share a key merely wait for each other).
Result<void> lock_stream(const SqlEventStore& store, SqlConnection& connection,
                         std::string_view stream_id) {
  if (store.dialect() != SqlDialect::kPostgres) return {};
  // The two-key lock takes two 32-bit integers, and hashtext turns each text into one. There is no
  // unlock to call: PostgreSQL releases this kind of lock at commit or rollback.
  Result<std::unique_ptr<SqlStatement>> statement =
      connection.prepare(store.statement("SELECT pg_advisory_xact_lock(hashtext(?), hashtext(?))"));
  if (!statement) return fail(database_error(statement.error()));
  // The store's name is part of the key so that equal stream ids in two stores of one database do
  // not normally block each other.
  Result<void> bound = (*statement)->bind_text(1, store.name() + "_streams");
  // Each bind runs only if the one before succeeded, so `bound` ends up holding the first failure.
  // The other binding chains work the same way.
  if (bound) bound = (*statement)->bind_text(2, stream_id);
  if (!bound) return fail(database_error(bound.error()));
  Result<bool> locked = (*statement)->step();
  if (!locked) return fail(database_error(locked.error()));
  return {};
}

// The head of `stream_id`, read inside the transaction that holds the lock.
Result<std::optional<StreamInfo>> read_head(const SqlEventStore& store, SqlConnection& connection,
                                            std::string_view stream_id) {
  Result<std::unique_ptr<SqlStatement>> prepared = connection.prepare(store.statement(
      "SELECT id, last_version, last_updated_utc FROM \"{}_streams\" WHERE id = ? LIMIT 1"));
  if (!prepared) return fail(database_error(prepared.error()));
  SqlStatement& statement = **prepared;
  Result<void> bound = statement.bind_text(1, stream_id);
  if (!bound) return fail(database_error(bound.error()));
  Result<bool> found = statement.step();
  if (!found) return fail(database_error(found.error()));
  // A missing row is a new stream, not an error: the result is a success that holds an empty
  // optional, and plan_append then starts at version 0.
  if (!*found) return std::optional<StreamInfo>();
  // Decoding has two stages, columns to StreamRow and StreamRow to StreamInfo. Their errors are
  // passed on as they are, not wrapped as database errors.
  Result<StreamRow> row = decode_stream_row(statement);
  if (!row) return fail(row.error());
  Result<StreamInfo> head = stream_info_from_row(*row);
  if (!head) return fail(head.error());
  return std::optional<StreamInfo>(std::move(*head));
}

// One upsert serves new and existing streams alike. It does not compare versions itself, so it
// relies on plan_append having checked the head under the same lock.
Result<void> write_head(const SqlEventStore& store, SqlConnection& connection,
                        const StreamRow& head) {
  Result<std::unique_ptr<SqlStatement>> prepared = connection.prepare(store.statement(
      "INSERT INTO \"{}_streams\" (id, last_version, last_updated_utc)\n"
      "            VALUES (?, ?, ?) ON CONFLICT(id)\n"
      "            DO UPDATE SET last_version = excluded.last_version, last_updated_utc = "
      "excluded.last_updated_utc"));
  if (!prepared) return fail(database_error(prepared.error()));
  SqlStatement& statement = **prepared;
  Result<void> bound = statement.bind_text(1, head.id);
  if (bound) bound = statement.bind_int64(2, head.last_version);
  if (bound) bound = statement.bind_text(3, head.last_updated_utc);
  if (!bound) return fail(database_error(bound.error()));
  Result<bool> done = statement.step();
  if (!done) return fail(database_error(done.error()));
  return {};
}

// An absent value is stored as SQL NULL, which stays distinct from an empty text.
Result<void> bind_optional_text(SqlStatement& statement, int index,
                                const std::optional<std::string>& text) {
  return text ? statement.bind_text(index, *text) : statement.bind_null(index);
}

// The indexes follow the column list of the INSERT in insert_rows; a change to one needs the same
// change in the other. The error is returned bare, and insert_rows wraps it.
Result<void> bind_row(SqlStatement& statement, const EventRow& row) {
  Result<void> bound = statement.bind_text(1, row.id);
  if (bound) bound = bind_optional_text(statement, 2, row.correlation_id);
  if (bound) bound = bind_optional_text(statement, 3, row.causation_id);
  if (bound) bound = statement.bind_text(4, row.stream_id);
  if (bound) bound = statement.bind_int64(5, row.version);
  if (bound) bound = statement.bind_text(6, row.name);
  if (bound) bound = statement.bind_text(7, row.data);
  if (bound) bound = bind_optional_text(statement, 8, row.metadata);
  if (bound) bound = statement.bind_text(9, row.created_utc);
  return bound;
}

// The statement is prepared once and run per row, with a reset before the next row is bound. A
// failing row ends the loop with earlier rows already inserted, so the caller must not commit
// after an error.
Result<void> insert_rows(const SqlEventStore& store, SqlConnection& connection,
                         const std::vector<EventRow>& rows) {
  Result<std::unique_ptr<SqlStatement>> prepared = connection.prepare(store.statement(
      "INSERT INTO \"{}_events\" (id, correlation_id, causation_id, stream_id, version, name, "
      "data, metadata, created_utc)\n"
      "                VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  if (!prepared) return fail(database_error(prepared.error()));
  SqlStatement& statement = **prepared;
  for (const EventRow& row : rows) {
    Result<void> bound = bind_row(statement, row);
    if (!bound) return fail(database_error(bound.error()));
    Result<bool> done = statement.step();
    if (!done) return fail(database_error(done.error()));
    statement.reset();
  }
  return {};
}

std::optional<std::string> optional_id_text(const std::optional<Uuid>& id) {
  return id ? std::optional<std::string>(id->to_string()) : std::nullopt;
}

}  // namespace

// The limit itself is accepted: on a new stream that many events take versions 0 to 4294967294.
Result<void> check_batch_size(std::uint64_t count) {
  if (count > kMaxVersion) return fail(batch_too_large_error());
  return {};
}

// With a head at version 7 and 3 events the plan is 8 to 10; without a head it is 0 to 2.
Result<AppendPlan> plan_append(std::string_view stream_id, const std::optional<StreamInfo>& head,
                               std::uint64_t count, ExpectedVersion expected) {
  if (expected.kind() == ExpectedVersion::Kind::kNoStream && head) {
    return fail(stream_exists_error());
  }
  // The count must be at least 1, since count - 1 would wrap at zero; append_pending_to_streams
  // skips empty batches before they get here.
  std::uint64_t last = head ? std::uint64_t{head->last_version} + count : count - 1;
  // Checked before `next` is narrowed to 32 bits: with the head at the maximum, `next` would be
  // 4294967296 and the cast would turn it into 0.
  if (last > kMaxVersion) return fail(version_overflow_error());
  std::uint64_t next = head ? std::uint64_t{head->last_version} + 1 : 0;
  // An exact expectation names the version about to be written, not the last one stored. With the
  // head at 7, 8 passes and 7 is a conflict that reports 8 as actual; on a new stream only 0
  // passes.
  if (expected.kind() == ExpectedVersion::Kind::kExact && expected.version() != next) {
    return fail(concurrency_conflict_error({.stream_id = std::string(stream_id),
                                            .expected = expected.version(),
                                            .actual = static_cast<std::uint32_t>(next)}));
  }
  return AppendPlan{static_cast<std::uint32_t>(next), static_cast<std::uint32_t>(last)};
}

namespace {

// One stream's part of an append, written inside the caller's transaction and
// published by the caller once that transaction is committed.
struct StagedAppend {
  AppendStamps stamps;
  CommittedBatch batch;
  // Shared, so the rows that insert_rows reads can be handed to publish without copying their
  // texts.
  std::shared_ptr<std::vector<EventRow>> rows;
};

// Steps 4 (from the lock) to 7 (before the commit) for one stream, on a
// connection whose write transaction is open.
Result<StagedAppend> stage_append(const SqlEventStore& store, SqlConnection& connection,
                                  std::string_view stream_id, ExpectedVersion expected,
                                  std::vector<PendingEvent> events) {
  Result<void> locked = lock_stream(store, connection, stream_id);
  if (!locked) return fail(locked.error());

  // A head written earlier in this transaction is visible here, which is how a stream named twice
  // continues from its first batch.
  Result<std::optional<StreamInfo>> head = read_head(store, connection, stream_id);
  if (!head) return fail(head.error());
  Result<AppendPlan> plan = plan_append(stream_id, *head, events.size(), expected);
  if (!plan) return fail(plan.error());

  StreamRow new_head{std::string(stream_id), plan->last_version, store.now().to_rfc3339_offset()};
  StagedAppend staged{.stamps = {plan->first_version, {}},
                      .batch = {.store_name = store.name(),
                                .stream_id = std::string(stream_id),
                                .first_version = plan->first_version,
                                .last_version = plan->last_version},
                      .rows = std::make_shared<std::vector<EventRow>>()};
  staged.stamps.created_utc.reserve(events.size());
  staged.rows->reserve(events.size());
  staged.batch.event_ids.reserve(events.size());
  staged.batch.names.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    PendingEvent& event = events[i];
    UtcTime created_utc = store.now();
    staged.stamps.created_utc.push_back(created_utc);
    staged.batch.event_ids.push_back(event.id);
    // Copied before the row below moves the name out of the event; in the other order the
    // published names could be empty.
    staged.batch.names.push_back(event.name);
    // Versions run on from the plan: first version 8 and i of 0, 1, 2 give 8, 9, 10, ending at the
    // head's new last version. Metadata is stored as the JSON text "null" when the event has any,
    // and as SQL NULL otherwise.
    staged.rows->push_back(
        {.id = event.id.to_string(),
         .correlation_id = optional_id_text(event.correlation_id),
         .causation_id = optional_id_text(event.causation_id),
         .stream_id = std::string(stream_id),
         .version = std::int64_t{plan->first_version} + static_cast<std::int64_t>(i),
         .name = std::move(event.name),
         .data = std::move(event.data),
         .metadata = event.has_metadata ? std::optional<std::string>("null") : std::nullopt,
         .created_utc = created_utc.to_rfc3339_offset()});
  }

  // The rows are inserted only if the head was written. They are read through the pointer and stay
  // in `staged` for publishing.
  Result<void> written = write_head(store, connection, new_head);
  if (written) written = insert_rows(store, connection, *staged.rows);
  if (!written) return fail(written.error());
  return staged;
}

}  // namespace

Result<AppendStamps> append_pending(const SqlEventStore& store, std::string_view stream_id,
                                    ExpectedVersion expected, std::vector<PendingEvent> events) {
  std::vector<PendingStreamAppend> one;
  one.push_back({std::string(stream_id), expected, std::move(events)});
  Result<std::vector<AppendStamps>> stamps = append_pending_to_streams(store, std::move(one));
  if (!stamps) return fail(std::move(stamps.error()));
  // A success holds one entry per stream given, even for an empty batch, so front() exists here.
  return std::move(stamps->front());
}

Result<std::vector<AppendStamps>> append_pending_to_streams(
    const SqlEventStore& store, std::vector<PendingStreamAppend> appends) {
  // Sized up front so that each result keeps its stream's index; a skipped stream leaves its
  // default entry in place.
  std::vector<AppendStamps> stamps(appends.size());
  bool any = false;
  for (const PendingStreamAppend& append : appends) {
    if (append.events.empty()) continue;
    any = true;
    // All sizes are checked before a connection is taken, so an oversized batch anywhere in the
    // list fails without touching the database.
    Result<void> size = check_batch_size(append.events.size());
    if (!size) return fail(size.error());
  }
  // With nothing to write, no connection is taken and no expected version is looked at.
  if (!any) return stamps;

  Result<std::unique_ptr<SqlConnection>> connection = store.connection();
  if (!connection) return fail(connection.error());
  // Declared after the connection, so it is rolled back before the connection
  // goes back to the pool.
  Result<SqlTransaction> transaction =
      SqlTransaction::begin(**connection, store.dialect(), /*for_append=*/true);
  if (!transaction) return fail(database_error(transaction.error()));

  std::vector<StagedAppend> staged;
  staged.reserve(appends.size());
  for (std::size_t i = 0; i < appends.size(); ++i) {
    PendingStreamAppend& append = appends[i];
    if (append.events.empty()) continue;
    Result<StagedAppend> one = stage_append(store, **connection, append.stream_id, append.expected,
                                            std::move(append.events));
    // Leaving here also undoes the streams staged in earlier rounds, because they share the one
    // uncommitted transaction.
    if (!one) return fail(std::move(one.error()));
    // Indexed by i, not by position in `staged`, which has no entries for empty streams. The
    // stamps are copied out before the whole entry is moved.
    stamps[i] = one->stamps;
    staged.push_back(std::move(*one));
  }
  Result<void> committed = transaction->commit();
  if (!committed) return fail(database_error(committed.error()));

  // Nothing handed to publish can still be rolled back, and the order is that of the streams
  // given.
  for (StagedAppend& one : staged) store.publish(std::move(one.batch), std::move(one.rows));
  return stamps;
}

}  // namespace pelr::store
