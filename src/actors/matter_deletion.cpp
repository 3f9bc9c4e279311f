// Deleting a matter with its children, and the sweep that finishes deletions
// that stopped half-way. No transaction spans the children's streams: each
// step is a complete request of its own kind (its own load, append, row update
// and log record), so a failing step ends the request with its error and the
// steps before it stay done. The children are found in the read tables.

#include <algorithm>
#include <map>
#include <utility>
#include <variant>

#include "actors/command_handlers.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "readmodel/document_queries.h"
#include "readmodel/draft_queries.h"
#include "readmodel/orphan_queries.h"
#include "readmodel/table_queries.h"
#include "store/read.h"

namespace pelr::actors {

namespace matters = domain::matters;

Result<void> handle(const CommandActorState& state, DeleteMatter request) {
  const Uuid& matter_id = request.matter_id;
  UtcTime deleted_at = state.now();

  auto documents = readmodel::list_documents_by_matter(state.pool, matter_id);
  if (!documents) return std::unexpected(std::move(documents.error()));
  for (const readmodel::Document& document : *documents) {
    if (auto done = execute_document_command(state, document.id); !done) return done;
  }

  auto draft_ids = readmodel::list_draft_ids_by_matter(state.pool, matter_id);
  if (!draft_ids) return std::unexpected(std::move(draft_ids.error()));
  std::vector<Uuid> drafts;
  for (const Uuid& draft_id : *draft_ids) {
    auto draft = readmodel::find_draft(state.pool, draft_id);
    if (!draft) return std::unexpected(std::move(draft.error()));
    if (*draft) drafts.push_back(draft_id);
  }
  for (const Uuid& draft_id : drafts) {
    auto done = execute_draft_command(state, draft_id, domain::drafting::DeleteDraft{deleted_at});
    if (!done) return done;
  }

  auto tables = readmodel::list_tables_by_matter(state.pool, matter_id);
  if (!tables) return std::unexpected(std::move(tables.error()));
  for (const domain::tabular::TabularTable& table : *tables) {
    auto done = execute_table_command(state, table.id, domain::tabular::DeleteTable{deleted_at});
    if (!done) return done;
  }

  auto closed = execute_chat_command(state, matter_id, domain::chat::ThreadDeleted{deleted_at});
  if (!closed) return closed;
  return execute_matter_command(state, matter_id, matters::DeleteMatter{deleted_at});
}

namespace {

// Whether each matter's stream holds a `deleted` event, read at most once per
// matter and sweep.
class DeletedMatters {
 public:
  explicit DeletedMatters(const store::SqlEventStore& store) : store_(store) {}

  Result<bool> contains(const Uuid& matter_id) {
    if (auto known = answers_.find(matter_id); known != answers_.end()) return known->second;
    auto events = store::read_stream<matters::MatterEventCodec>(
        store_, domain::matter_stream_id(matter_id), store::StreamReadRange::all());
    if (!events) return std::unexpected(std::move(events.error()));
    bool deleted = std::any_of(events->begin(), events->end(), [](const auto& event) {
      return std::holds_alternative<matters::Deleted>(event.data);
    });
    answers_.emplace(matter_id, deleted);
    return deleted;
  }

 private:
  const store::SqlEventStore& store_;
  std::map<Uuid, bool> answers_;
};

// Removes each orphan of `orphans` whose matter is deleted with `remove(id)`,
// counting it. The first error ends the sweep.
template <class Remove>
Result<void> sweep(const std::vector<readmodel::OrphanRow>& orphans, DeletedMatters& deleted,
                   std::uint64_t& count, Remove&& remove) {
  for (const readmodel::OrphanRow& orphan : orphans) {
    Result<bool> gone = deleted.contains(orphan.matter_id);
    if (!gone) return std::unexpected(std::move(gone.error()));
    if (!*gone) continue;
    if (Result<void> removed = remove(orphan.orphan_id); !removed) return removed;
    ++count;
  }
  return {};
}

}  // namespace

Result<std::uint64_t> handle(const CommandActorState& state, SweepOrphans) {
  auto documents = readmodel::list_orphan_documents(state.pool);
  if (!documents) return std::unexpected(std::move(documents.error()));
  auto drafts = readmodel::list_orphan_drafts(state.pool);
  if (!drafts) return std::unexpected(std::move(drafts.error()));
  auto tables = readmodel::list_orphan_tables(state.pool);
  if (!tables) return std::unexpected(std::move(tables.error()));
  auto threads = readmodel::list_orphan_chat_matters(state.pool);
  if (!threads) return std::unexpected(std::move(threads.error()));
  if (documents->empty() && drafts->empty() && tables->empty() && threads->empty()) return 0;

  UtcTime deleted_at = state.now();
  DeletedMatters deleted(*state.store);
  std::uint64_t count = 0;
  Result<void> swept = sweep(*documents, deleted, count, [&](const Uuid& document_id) {
    return execute_document_command(state, document_id);
  });
  if (swept) {
    swept = sweep(*drafts, deleted, count, [&](const Uuid& draft_id) {
      return execute_draft_command(state, draft_id, domain::drafting::DeleteDraft{deleted_at});
    });
  }
  if (swept) {
    swept = sweep(*tables, deleted, count, [&](const Uuid& table_id) {
      return execute_table_command(state, table_id, domain::tabular::DeleteTable{deleted_at});
    });
  }
  if (swept) {
    // A thread is named by its matter: the orphan is the matter's own chat stream.
    std::vector<readmodel::OrphanRow> orphan_threads;
    for (const Uuid& matter_id : *threads) orphan_threads.push_back({matter_id, matter_id});
    swept = sweep(orphan_threads, deleted, count, [&](const Uuid& matter_id) {
      return execute_chat_command(state, matter_id, domain::chat::ThreadDeleted{deleted_at});
    });
  }
  if (!swept) return std::unexpected(std::move(swept.error()));
  return count;
}

}  // namespace pelr::actors
