#include "tabular/table_run.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.h"
#include "domain/overloaded.h"
#include "host/job_routing.h"
#include "providers/fanout.h"
#include "providers/provider_client.h"
#include "readmodel/document_queries.h"
#include "tabular/extraction_prompt.h"
#include "tabular/require_table.h"

namespace pelr::tabular {

namespace {

namespace tab = domain::tabular;
using domain::documents::TextOutcome;

struct DocumentResult {
  std::size_t index = 0;
  Uuid document_id;
  std::vector<CellOutcome> outcomes;
};

struct RowTask {
  std::size_t index = 0;
  const readmodel::Document* document = nullptr;
};

bool is_row_document(const readmodel::Document& document) {
  return document.extraction && std::holds_alternative<TextOutcome>(document.extraction->outcome);
}

Result<void> record_cell_outcome(const host::AppState& state, const Uuid& table_id,
                                 tab::TableEvent event) {
  return actors::ask_command(state.commands, actors::RecordCell{table_id, std::move(event)});
}

// One document's call; never fails: a failed call fails its columns.
DocumentResult extract_row_task(const RowTask& task, const std::vector<tab::TabularColumn>& columns,
                                const providers::ModelClient& client) {
  const readmodel::Document& document = *task.document;
  providers::ModelRequest request{"tabular-" + document.id.to_string(),
                                  {{providers::MessageRole::kUser,
                                    {providers::ContentBlock{providers::TextContent{
                                        build_extraction_prompt(columns, document)}}}}}};
  auto reply = providers::collect_reply(client, std::move(request), {});
  return DocumentResult{task.index, document.id,
                        reply ? parse_extraction_reply(*reply, columns)
                              : fail_every_column(columns, reply.error().message())};
}

void log_failed_record(std::string_view message, const Uuid& table_id, const Uuid& document_id,
                       const Uuid& column_id, const Error& error) {
  base::log_error(base::kLogTargetPelr, message,
                  {{"table_id", table_id.to_string()},
                   {"row_document_id", document_id.to_string()},
                   {"column_id", column_id.to_string()},
                   {"error", error.message()}});
}

void record_outcome(const host::AppState& state, host::NotificationSender& bus,
                    const Uuid& table_id, const Uuid& document_id, const CellOutcome& outcome) {
  std::visit(
      domain::overloaded{
          [&](const Extracted& done) {
            auto recorded = record_cell_outcome(
                state, table_id,
                tab::CellExtracted{document_id, done.column_id, done.value, std::nullopt});
            if (!recorded) {
              log_failed_record("failed to persist an extracted tabular cell", table_id,
                                document_id, done.column_id, recorded.error());
            }
            static_cast<void>(bus.send(host::TableCellDone{
                table_id, tab::TabularCell{.row_document_id = document_id,
                                           .column_id = done.column_id,
                                           .state = domain::GenerationState::kDone,
                                           .value = done.value}}));
          },
          [&](const Failed& failed) {
            auto recorded = record_cell_outcome(
                state, table_id, tab::CellFailed{document_id, failed.column_id, failed.error});
            if (!recorded) {
              log_failed_record("failed to persist a failed tabular cell", table_id, document_id,
                                failed.column_id, recorded.error());
            }
            static_cast<void>(bus.send(
                host::TableCellFailed{table_id, document_id, failed.column_id, failed.error}));
          }},
      outcome);
}

}  // namespace

Result<void> run_table(const host::AppState& state, const Uuid& table_id) {
  auto grid = require_table(state.read_pool, table_id);
  if (!grid) return fail(std::move(grid.error()));
  const std::vector<tab::TabularColumn>& columns = grid->table.columns;
  if (columns.empty()) return {};

  auto documents = readmodel::list_documents_by_matter(state.read_pool, grid->table.matter_id);
  if (!documents) return fail(std::move(documents.error()));
  std::vector<RowTask> rows;
  for (const readmodel::Document& document : *documents) {
    if (is_row_document(document)) rows.push_back({rows.size(), &document});
  }
  if (rows.empty()) return {};

  auto job = host::resolve_job_model(state, domain::settings::ModelRole::kExtraction);
  if (!job) return fail(std::move(job.error()));
  auto client = providers::build_provider_client(*state.key_store, job->provider, job->model);
  if (!client) return fail(std::move(client.error()));

  host::NotificationSender bus = state.notifications;
  for (const RowTask& row : rows) {
    for (const tab::TabularColumn& column : columns) {
      auto started =
          record_cell_outcome(state, table_id, tab::CellStarted{row.document->id, column.id});
      if (!started) return fail(std::move(started.error()));
      static_cast<void>(bus.send(host::TableCellStarted{table_id, row.document->id, column.id}));
    }
  }

  std::shared_ptr<const providers::ModelClient> shared_client = std::move(*client);
  std::vector<DocumentResult> results = providers::run_bounded(
      rows, kExtractionCallLimit,
      [&](const RowTask& row) { return extract_row_task(row, columns, *shared_client); });
  for (const DocumentResult& result : results) {
    for (const CellOutcome& outcome : result.outcomes) {
      record_outcome(state, bus, table_id, result.document_id, outcome);
    }
  }
  return {};
}

}  // namespace pelr::tabular
