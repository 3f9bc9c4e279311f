/*
 * Runs a table: asks the model once per readable document and turns each reply into one outcome
 * per column. run_table marks all cells as started, fans the calls out over a bounded set of
 * workers, and stores the outcomes together once the calls are over. Workers only compute and
 * return a DocumentResult; recording and notifying stay on the calling thread. Each stage is
 * written to the store before the page is told of it, and the second stage is announced even when
 * its write fails.
 */
#include "tabular/table_run.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.h"
#include "domain/documents/readable_text.h"
#include "domain/overloaded.h"
#include "host/job_routing.h"
#include "providers/fanout.h"
#include "readmodel/document_queries.h"
#include "tabular/extraction_prompt.h"
#include "tabular/require_table.h"

namespace pelr::tabular {

namespace {

namespace tab = domain::tabular;

// What one worker hands back. It carries the document's id because an outcome names only its
// column, and both are needed to address a cell.
struct DocumentResult {
  std::size_t index = 0;
  Uuid document_id;
  std::vector<CellOutcome> outcomes;
};

// Borrows its document from the list run_table loaded, so that list must stay alive and unchanged
// until the calls are over.
struct RowTask {
  std::size_t index = 0;
  const readmodel::Document* document = nullptr;
};

// Decides which documents get a model call; the others get no started cell, no outcome and no
// notification in this run.
bool is_row_document(const readmodel::Document& document) {
  return domain::documents::has_readable_text(document.extraction);
}

// Records `events` of the table in one write: all of them, or none.
Result<void> record_cells(const host::AppState& state, const Uuid& table_id,
                          std::vector<tab::TableEvent> events) {
  return actors::ask_command(state.commands, actors::RecordCells{table_id, std::move(events)});
}

// One document's call; never fails: a failed call fails its columns.
DocumentResult extract_row_task(const RowTask& task, const std::vector<tab::TabularColumn>& columns,
                                const providers::ModelClient& client) {
  const readmodel::Document& document = *task.document;
  // The request is named after the document alone, so two runs over the same document use the same
  // name.
  providers::ModelRequest request{
      "tabular-" + document.id.to_string(),
      {providers::text_message(providers::MessageRole::kUser,
                               build_extraction_prompt(columns, document))}};
  auto reply = providers::collect_reply(client, std::move(request), {});
  // Both branches give outcomes for the columns, so the caller handles a failed call like any
  // other result and the other rows go on.
  return DocumentResult{task.index, document.id,
                        reply ? parse_extraction_reply(*reply, columns)
                              : fail_every_column(columns, reply.error().message())};
}

// Called once per outcome although the write is shared: when a write of 15 outcomes fails, 15
// entries are logged with the same error, each naming its own cell.
void log_failed_record(const Uuid& table_id, const Uuid& document_id, const CellOutcome& outcome,
                       const Error& error) {
  const bool extracted = std::holds_alternative<Extracted>(outcome);
  // The second std::get relies on CellOutcome holding either Extracted or Failed; a third
  // alternative would make it throw.
  const Uuid& column_id =
      extracted ? std::get<Extracted>(outcome).column_id : std::get<Failed>(outcome).column_id;
  base::log_error(base::kLogTargetPelr,
                  extracted ? "failed to persist an extracted tabular cell"
                            : "failed to persist a failed tabular cell",
                  {{"table_id", table_id.to_string()},
                   {"row_document_id", document_id.to_string()},
                   {"column_id", column_id.to_string()},
                   {"error", error.message()}});
}

// Copies the value or error text out of the outcome instead of moving it, because run_table reads
// the same outcome again for the log and the notification.
tab::TableEvent outcome_event(const Uuid& document_id, const CellOutcome& outcome) {
  return std::visit(
      domain::overloaded{
          [&](const Extracted& done) -> tab::TableEvent {
            // The extraction supplies a value but no citation, so the last member is left empty.
            return tab::CellExtracted{document_id, done.column_id, done.value, std::nullopt};
          },
          [&](const Failed& failed) -> tab::TableEvent {
            return tab::CellFailed{document_id, failed.column_id, failed.error};
          }},
      outcome);
}

// What the page hears of one outcome, whether or not it was stored.
host::Notification outcome_notification(const Uuid& table_id, const Uuid& document_id,
                                        const CellOutcome& outcome) {
  return std::visit(
      domain::overloaded{
          [&](const Extracted& done) -> host::Notification {
            // Built from the outcome in memory, not read back from the store, which is why it can
            // be sent even when the write failed.
            return host::TableCellDone{table_id,
                                       tab::TabularCell{.row_document_id = document_id,
                                                        .column_id = done.column_id,
                                                        .state = domain::GenerationState::kDone,
                                                        .value = done.value}};
          },
          [&](const Failed& failed) -> host::Notification {
            return host::TableCellFailed{table_id, document_id, failed.column_id, failed.error};
          }},
      outcome);
}

}  // namespace

Result<void> run_table(const host::AppState& state, const Uuid& table_id) {
  auto grid = require_table(state.read_pool, table_id);
  if (!grid) return fail(std::move(grid.error()));
  // A reference into grid, which has to outlive the workers that read the columns.
  const std::vector<tab::TabularColumn>& columns = grid->table.columns;
  if (columns.empty()) return {};

  auto documents = readmodel::list_documents_by_matter(state.read_pool, grid->table.matter_id);
  if (!documents) return fail(std::move(documents.error()));
  std::vector<RowTask> rows;
  for (const readmodel::Document& document : *documents) {
    // rows.size() is taken before the push, so indexes count only the rows kept: with a readable,
    // an unread and another readable document, the two rows get 0 and 1.
    if (is_row_document(document)) rows.push_back({rows.size(), &document});
  }
  if (rows.empty()) return {};

  // Resolved before any cell is marked; otherwise a missing model would leave cells started with
  // no call to finish them.
  auto job = host::build_job_client(state, domain::settings::ModelRole::kExtraction);
  if (!job) return fail(std::move(job.error()));

  host::NotificationSender bus = state.notifications;
  std::vector<tab::TableEvent> started;
  // One event per cell: 5 rows and 3 columns give 15 events in a single write, but only 5 model
  // calls later.
  for (const RowTask& row : rows) {
    for (const tab::TabularColumn& column : columns) {
      started.push_back(tab::CellStarted{row.document->id, column.id});
    }
  }
  // Comes before the notifications, so the page never hears of a started cell that was not stored.
  auto marked = record_cells(state, table_id, std::move(started));
  if (!marked) return fail(std::move(marked.error()));
  for (const RowTask& row : rows) {
    for (const tab::TabularColumn& column : columns) {
      // The result of a send is dropped on purpose: the run does not depend on anyone listening.
      static_cast<void>(bus.send(host::TableCellStarted{table_id, row.document->id, column.id}));
    }
  }

  // The lambda captures by reference and runs on worker threads, so columns and job must not
  // change until run_bounded returns.
  std::vector<DocumentResult> results = providers::run_bounded(
      rows, kExtractionCallLimit,
      [&](const RowTask& row) { return extract_row_task(row, columns, *job->client); });
  std::vector<tab::TableEvent> outcomes;
  for (const DocumentResult& result : results) {
    for (const CellOutcome& outcome : result.outcomes) {
      outcomes.push_back(outcome_event(result.document_id, outcome));
    }
  }
  // The events are moved away here, so the loop below works from results, which still holds every
  // outcome.
  auto recorded = record_cells(state, table_id, std::move(outcomes));
  for (const DocumentResult& result : results) {
    for (const CellOutcome& outcome : result.outcomes) {
      if (!recorded) log_failed_record(table_id, result.document_id, outcome, recorded.error());
      static_cast<void>(bus.send(outcome_notification(table_id, result.document_id, outcome)));
    }
  }
  return {};
}

}  // namespace pelr::tabular
