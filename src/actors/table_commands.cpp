// Comparison tables: the aggregate shape on "table-" + id with the table
// decision, and the head shape for the cell outcomes of a table run; the four
// tabular tables follow both. No request looks at the matter.

#include <utility>
#include <variant>

#include "actors/command_handlers.h"
#include "actors/command_patterns.h"
#include "domain/stream_ids.h"
#include "domain/tabular/table_aggregate.h"
#include "readmodel/tabular_rows.h"

namespace pelr::actors {

namespace tabular = domain::tabular;

namespace {

// The failure message and table id handed to both the aggregate and the head shape, so projection
// failures are labelled alike for every table request.
ProjectionLog table_log(const Uuid& table_id) {
  return {kProjectionFailed, "table_id", table_id};
}

// The lambda keeps its own copy of the id, so it does not depend on the caller's reference after
// this function returns.
auto apply_table_rows(const Uuid& table_id) {
  return [table_id](readmodel::RowWriter& rows, const auto& event) {
    return readmodel::apply_table_event(rows, table_id, event);
  };
}

// Hands back the stored events, not just success, because creating a table and adding a column
// build their replies from them. The decision lambda holds the command by reference.
auto run_table_command(const CommandActorState& state, const Uuid& table_id,
                       const tabular::TableCommand& command) {
  return run_aggregate_pattern<tabular::TableAggregate>(
      state, domain::table_stream_id(table_id),
      [&](const tabular::TableAggregate& table) {
        return tabular::decide_table_command(table, command);
      },
      apply_table_rows(table_id), table_log(table_id));
}

}  // namespace

// For commands whose caller needs only success or the error; the stored events are dropped.
Result<void> execute_table_command(const CommandActorState& state, const Uuid& table_id,
                                   const tabular::TableCommand& command) {
  auto stored = run_table_command(state, table_id, command);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

// The id is made here, so the command goes to the stream of a new table. The name is copied into
// the command because the reply still needs it, and is moved out only at the end.
Result<tabular::TabularTable> handle(const CommandActorState& state, CreateTable request) {
  Uuid table_id = Uuid::new_v4();
  auto stored = run_table_command(
      state, table_id, tabular::CreateTable{.matter_id = request.matter_id, .name = request.name});
  if (!stored) return std::unexpected(std::move(stored.error()));
  // The reply takes its time from the first stored event, so an empty result has to be turned into
  // an error before front() is called.
  if (stored->empty()) return std::unexpected(create_no_event_error("table", table_id));
  UtcTime created = stored->front().created_utc;
  // Built from the request and the event time without reading the rows back; a new table has no
  // columns, and both its times are equal.
  return tabular::TabularTable{.id = table_id,
                               .matter_id = request.matter_id,
                               .name = std::move(request.name),
                               .columns = {},
                               .created_at = created,
                               .updated_at = created};
}

Result<tabular::TabularColumn> handle(const CommandActorState& state, AddColumn request) {
  auto stored = run_table_command(state, request.table_id,
                                  tabular::AddColumn{.name = std::move(request.name),
                                                     .prompt = std::move(request.prompt),
                                                     .format = request.format});
  if (!stored) return std::unexpected(std::move(stored.error()));
  // Looks for the ColumnAdded event instead of assuming its position, and replies with the column
  // as it was recorded, not as it was requested.
  for (const auto& event : *stored) {
    if (const auto* added = std::get_if<tabular::ColumnAdded>(&event.data)) return added->column;
  }
  return std::unexpected(add_column_no_event_error(request.table_id));
}

Result<void> handle(const CommandActorState& state, RemoveColumn request) {
  return execute_table_command(state, request.table_id, tabular::RemoveColumn{request.column_id});
}

// Goes through the head shape, so decide_table_command is not consulted for a cell outcome.
Result<void> handle(const CommandActorState& state, RecordCell request) {
  return record_at_head<tabular::TableEventCodec>(
      state, domain::table_stream_id(request.table_id), HeadStream::kTable,
      std::move(request.event), apply_table_rows(request.table_id), table_log(request.table_id));
}

Result<void> handle(const CommandActorState& state, RecordCells request) {
  // An empty batch succeeds here without reaching the stream or the rows.
  if (request.events.empty()) return {};
  return record_batch_at_head<tabular::TableEventCodec>(
      state, domain::table_stream_id(request.table_id), HeadStream::kTable,
      std::move(request.events), apply_table_rows(request.table_id), table_log(request.table_id));
}

}  // namespace pelr::actors
