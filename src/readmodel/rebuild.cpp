#include "readmodel/rebuild.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/concurrency/mailbox.h"
#include "base/sqlite/log_emptying.h"
#include "base/sqlite/transaction.h"
#include "base/uuid.h"
#include "domain/chat/chat_event.h"
#include "domain/documents/document_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/matters/matter_event.h"
#include "domain/tabular/table_event.h"
#include "domain/workflows/workflow_event.h"
#include "readmodel/chat_rows.h"
#include "readmodel/draft_rows.h"
#include "readmodel/errors.h"
#include "readmodel/matter_document_rows.h"
#include "readmodel/row_writer.h"
#include "readmodel/schema.h"
#include "readmodel/tabular_rows.h"
#include "readmodel/workflow_rows.h"
#include "store/list.h"
#include "store/read.h"

namespace pelr::readmodel {

namespace {

// The listed streams are cut into parcels of about this many events (judged by
// their heads), read and decoded by a few threads in turn, each at most a few
// parcels ahead of the rows being written. Decoding costs about as much as
// writing, so more than one reader keeps the writing thread busy; a handover
// per parcel rather than per stream keeps the wake-ups few; and memory stays
// that of a few parcels however long the log.
constexpr std::size_t kParcelEvents = 128;
constexpr std::size_t kReaders = 2;
constexpr std::size_t kParcelsAheadPerReader = 1;

// One stream read and decoded, with its aggregate's id, or the first error met
// while reading (always the last of its parcel).
template <class Codec>
using ReadStream = Result<std::pair<Uuid, std::vector<store::StoredEvent<typename Codec::Event>>>>;

// The streams cut into runs of about kParcelEvents events each, in order.
std::vector<std::span<const store::StreamInfo>> cut_into_parcels(
    const std::vector<store::StreamInfo>& streams) {
  std::vector<std::span<const store::StreamInfo>> parcels;
  std::size_t begin = 0;
  std::size_t events = 0;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    events += std::size_t{streams[i].last_version} + 1;
    if (events >= kParcelEvents || i + 1 == streams.size()) {
      parcels.emplace_back(streams.data() + begin, i + 1 - begin);
      begin = i + 1;
      events = 0;
    }
  }
  return parcels;
}

// The streams of a parcel read and decoded, up to and including the first
// that fails. The ids are checked first, and the streams before the first bad
// one read by one query; a failing query stands for the first of them, which
// a read stream by stream would meet first.
template <class Codec, class IdOf>
std::vector<ReadStream<Codec>> read_parcel(const store::SqlEventStore& store,
                                           std::span<const store::StreamInfo> streams,
                                           IdOf& id_of) {
  std::vector<ReadStream<Codec>> parcel;
  std::vector<Uuid> ids;
  std::vector<std::string> stream_ids;
  std::optional<Error> bad_id;
  for (const store::StreamInfo& stream : streams) {
    Result<Uuid> id = id_of(stream.id);
    if (!id) {
      bad_id = std::move(id.error());
      break;
    }
    ids.push_back(*id);
    stream_ids.push_back(stream.id);
  }
  // An empty list is read without a query, so it never fails.
  auto read = store::read_whole_streams<Codec>(store, stream_ids);
  if (!read) {
    parcel.push_back(fail(std::move(read.error())));
    return parcel;
  }
  for (std::size_t i = 0; i < read->size(); ++i) {
    auto& events = (*read)[i];
    if (!events) {
      parcel.push_back(fail(std::move(events.error())));
      return parcel;
    }
    parcel.push_back(std::pair{ids[i], std::move(*events)});
  }
  if (bad_id) parcel.push_back(fail(std::move(*bad_id)));
  return parcel;
}

// One pass: every stream listed under `prefix`. Each stream's id goes through
// `id_of` before the stream is read; then its events are applied in order by
// `apply(rows, id, events)`. Reader threads read and decode the parcels of
// streams, parcel i on reader i % kReaders, while this thread writes the rows
// of the parcels before them in listing order, so the first error met is the
// one a pass on one thread would meet.
template <class Codec, class IdOf, class Apply>
Result<void> replay(const store::SqlEventStore& store, RowWriter& rows, std::string_view prefix,
                    IdOf&& id_of, Apply&& apply, std::uint64_t& applied) {
  Result<std::vector<store::StreamInfo>> streams =
      store::read_streams(store, store::StreamsReadFilter::id_prefix(std::string(prefix)));
  if (!streams) return fail(streams.error());
  const std::vector<std::span<const store::StreamInfo>> parcels = cut_into_parcels(*streams);

  using Parcel = std::vector<ReadStream<Codec>>;
  std::vector<typename base::Mailbox<Parcel>::Receiver> receivers;
  std::vector<std::jthread> readers;
  for (std::size_t r = 0; r < kReaders && r < parcels.size(); ++r) {
    auto [sender, receiver] = base::Mailbox<Parcel>::open(kParcelsAheadPerReader);
    receivers.push_back(std::move(receiver));
    readers.emplace_back([&, r, sender = std::move(sender)]() mutable {
      for (std::size_t p = r; p < parcels.size(); p += kReaders) {
        Parcel parcel = read_parcel<Codec>(store, parcels[p], id_of);
        const bool failed = !parcel.empty() && !parcel.back();
        // A refused send means the writer has stopped; after an error the
        // writer stops at it, so nothing later is wanted.
        if (!sender.send(std::move(parcel)) || failed) return;
      }
    });
  }

  Result<void> done = [&]() -> Result<void> {
    for (std::size_t p = 0; p < parcels.size(); ++p) {
      // A reader ends before its last parcel only after handing over one that
      // ends in an error, which this loop meets before it waits for more.
      std::optional<Parcel> parcel = receivers[p % kReaders].receive();
      if (!parcel) break;
      for (const ReadStream<Codec>& read : *parcel) {
        if (!read) return fail(read.error());
        const auto& [id, events] = *read;
        if (Result<void> stream = apply(rows, id, std::span(events)); !stream) return stream;
        applied += events.size();
      }
    }
    return {};
  }();
  // Closing first frees readers waiting to hand over a parcel, so they can end.
  for (auto& receiver : receivers) receiver.close();
  readers.clear();
  return done;
}

// A row update of one event applied to each event of a stream in turn.
template <class Update>
auto each_event(Update update) {
  return [update](RowWriter& rows, const Uuid& id, auto events) -> Result<void> {
    for (const auto& event : events) {
      if (Result<void> one = update(rows, id, event); !one) return one;
    }
    return {};
  };
}

// The pass of an aggregate whose id is the rest of its stream id.
template <class Codec, class Update>
Result<void> replay_by_id(const store::SqlEventStore& store, RowWriter& rows,
                          std::string_view prefix, std::string_view kind, Update update,
                          std::uint64_t& applied) {
  return replay<Codec>(
      store, rows, prefix,
      [&](std::string_view stream_id) -> Result<Uuid> {
        if (!stream_id.starts_with(prefix)) return fail(not_a_stream_id(kind, stream_id));
        return Uuid::parse(stream_id.substr(prefix.size()));
      },
      update, applied);
}

// The group emptied and refilled by `replay` in one transaction, after its
// layout is made current: each page is written once, not once when emptied
// and again when refilled.
template <class Replay>
Result<void> rebuild_group(base::sqlite::Connection& db, TableGroup group,
                           const GroupCommitted& committed, Replay&& replay) {
  if (Result<void> prepared = prepare_read_table_group(db, group); !prepared) return prepared;
  // The write lock is taken at once: a transaction that reads before it writes
  // cannot wait for the lock later (SQLite refuses it at once, as waiting could
  // deadlock), and the emptying of the log after an earlier rebuild may hold it.
  Result<base::sqlite::Transaction> transaction =
      base::sqlite::Transaction::begin(db, base::sqlite::TransactionMode::kImmediate);
  if (!transaction) return fail(transaction.error());
  if (Result<void> deleted = delete_read_table_rows(db, group); !deleted) return deleted;
  if (Result<void> replayed = replay(); !replayed) return replayed;
  if (Result<void> done = transaction->commit(); !done) return done;
  if (committed) committed(group);
  return {};
}

Result<std::uint64_t> rebuild_groups(const store::SqlEventStore& store,
                                     base::sqlite::Connection& db,
                                     const GroupCommitted& committed) {
  namespace d = domain;
  RowWriter rows(db);
  std::uint64_t applied = 0;

  Result<void> done = rebuild_group(db, TableGroup::kMatters, committed, [&] {
    return replay_by_id<d::matters::MatterEventCodec>(store, rows, "matter-", "matter",
                                                      each_event(apply_matter_event), applied);
  });
  if (done) {
    done = rebuild_group(db, TableGroup::kChat, committed, [&] {
      return replay_by_id<d::chat::ChatEventCodec>(store, rows, "chat-", "chat",
                                                   each_event(apply_chat_event), applied);
    });
  }
  if (done) {
    done = rebuild_group(db, TableGroup::kDocuments, committed, [&] {
      // Documents carry their own ids: their stream ids are not checked. A
      // document's extraction is written with its row, not over it.
      return replay<d::documents::DocumentEventCodec>(
          store, rows, "document-", [](std::string_view) -> Result<Uuid> { return Uuid(); },
          [](RowWriter& writer, const Uuid&, auto events) {
            return apply_document_events(writer, events);
          },
          applied);
    });
  }
  if (done) {
    done = rebuild_group(db, TableGroup::kWorkflows, committed, [&] {
      return replay_by_id<d::workflows::WorkflowEventCodec>(
          store, rows, "workflow-", "workflow", each_event(apply_workflow_event), applied);
    });
  }
  if (done) {
    done = rebuild_group(db, TableGroup::kTabular, committed, [&] {
      // A table's cells are written once per stream, not once per event.
      return replay_by_id<d::tabular::TableEventCodec>(store, rows, "table-", "table",
                                                       apply_table_events, applied);
    });
  }
  if (done) {
    done = rebuild_group(db, TableGroup::kDrafts, committed, [&] {
      // A section's content is written once per stream, by its last outcome.
      return replay_by_id<d::drafting::DraftEventCodec>(store, rows, "draft-", "draft",
                                                        apply_draft_events, applied);
    });
  }
  if (!done) return fail(done.error());
  return applied;
}

// A setting of the rebuild's connection for the run: what it is, then what
// the connection had before.
struct RunSetting {
  std::string_view pragma;
  std::int64_t during;
  std::int64_t before = 0;
};

// The settings the run changes. Emptying a table frees its pages, and secure
// deletion would zero each of them first only for the refill to write the same
// rows over them: FAST (2) still clears what is deleted from pages written
// anyway. The refill touches the pages of a group's indexes in no order, and
// a page spilled to the log for room is read back and written again: 16 MiB
// of cache (in KiB when negative) holds them for the run.
constexpr std::array<RunSetting, 2> kRunSettings = {RunSetting{"secure_delete", 2},
                                                    RunSetting{"cache_size", -16384}};

// The value of an integer pragma.
Result<std::int64_t> pragma_value(base::sqlite::Connection& db, std::string_view pragma) {
  Result<base::sqlite::Statement> read = db.prepare("PRAGMA " + std::string(pragma));
  if (!read) return fail(read.error());
  Result<bool> row = read->step();
  if (!row) return fail(row.error());
  return *row ? read->column_int64(0) : 0;
}

Result<void> set_pragma(base::sqlite::Connection& db, std::string_view pragma, std::int64_t value) {
  return db.execute("PRAGMA " + std::string(pragma) + "=" + std::to_string(value));
}

}  // namespace

Result<std::uint64_t> rebuild_projections(const store::SqlEventStore& store,
                                          const base::sqlite::Pool& pool,
                                          const GroupCommitted& committed) {
  Result<base::sqlite::PooledConnection> connection = pool.acquire();
  if (!connection) return fail(connection.error());
  base::sqlite::Connection& db = **connection;
  std::array<RunSetting, kRunSettings.size()> settings = kRunSettings;
  for (RunSetting& setting : settings) {
    Result<std::int64_t> before = pragma_value(db, setting.pragma);
    if (!before) return fail(before.error());
    setting.before = *before;
  }
  const auto put_back = [&]() -> Result<void> {
    for (const RunSetting& setting : settings) {
      if (Result<void> done = set_pragma(db, setting.pragma, setting.before); !done) return done;
    }
    return {};
  };
  for (const RunSetting& setting : settings) {
    if (Result<void> done = set_pragma(db, setting.pragma, setting.during); !done) {
      static_cast<void>(put_back());
      return fail(done.error());
    }
  }
  // Every group's commit would otherwise copy the log into the database file
  // as it passes the automatic checkpoint's size: one checkpoint after the run
  // (copy_rebuild_into_file) copies each page once.
  db.set_auto_checkpoint(false);
  Result<std::uint64_t> applied = rebuild_groups(store, db, committed);
  db.set_auto_checkpoint(true);
  Result<void> restored = put_back();
  if (!applied) return applied;
  if (!restored) return fail(restored.error());
  return applied;
}

Result<base::sqlite::Connection> open_checkpoint_connection(const base::sqlite::Pool& pool) {
  std::string file;
  {
    Result<base::sqlite::PooledConnection> pooled = pool.acquire();
    if (!pooled) return fail(pooled.error());
    Result<base::sqlite::Statement> list = (*pooled)->prepare("PRAGMA database_list");
    if (!list) return fail(list.error());
    Result<bool> row = list->step();
    if (!row) return fail(row.error());
    if (*row) file = list->column_text(2);  // the first row is the main database
  }
  base::sqlite::ConnectionOptions options;
  options.create = false;
  options.synchronous = base::sqlite::Synchronous::kNormal;
  options.busy_timeout = std::chrono::milliseconds(0);
  return base::sqlite::Connection::open(file, options);
}

Result<bool> copy_rebuild_into_file(base::sqlite::Connection& db) {
  return db.checkpoint(base::sqlite::CheckpointMode::kPassive);
}

Result<bool> empty_log_after_rebuild(base::sqlite::Connection& db, base::Clock& clock) {
  return base::sqlite::empty_log_by(db, clock, clock.steady_now() + kEmptyingPatience,
                                    kEmptyingPause);
}

}  // namespace pelr::readmodel
