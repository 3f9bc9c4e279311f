/*
 * Turns one table command and the folded state into the events to append, or into a refusal. The
 * state is only read; a change shows up once the returned event has been applied to the aggregate.
 * Column text rules come from check_column_texts, whose faults are translated into TableError so
 * that every refusal leaves through the same helper with its message attached.
 */
#include "domain/tabular/table_decisions.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "domain/overloaded.h"
#include "domain/tabular/column_checks.h"
#include "domain/text_limits.h"

namespace pelr::domain::tabular {
namespace {

using Events = std::vector<TableEvent>;

// Returns the bare unexpected value, which converts to the Result of whichever case calls it.
std::unexpected<Error> refuse(TableError error) {
  return fail(error, table_error_message(error));
}

// Pairs with table_error_message, which maps the same four errors back to ColumnFault for their
// wording; a new fault needs a line in both.
TableError as_table_error(ColumnFault fault) {
  switch (fault) {
    case ColumnFault::kEmptyName:
      return TableError::kEmptyColumnName;
    case ColumnFault::kNameTooLong:
      return TableError::kColumnNameTooLong;
    case ColumnFault::kEmptyPrompt:
      return TableError::kEmptyColumnPrompt;
    case ColumnFault::kPromptTooLong:
      return TableError::kColumnPromptTooLong;
  }
  std::unreachable();
}

}  // namespace

std::string table_error_message(TableError error) {
  switch (error) {
    case TableError::kEmptyName:
      return "a table name must not be empty";
    case TableError::kNameTooLong:
      return fmt::format("a table name must be at most {} characters", kTableNameMaxChars);
    case TableError::kEmptyColumnName:
      return column_fault_message(ColumnFault::kEmptyName);
    case TableError::kColumnNameTooLong:
      return column_fault_message(ColumnFault::kNameTooLong);
    case TableError::kEmptyColumnPrompt:
      return column_fault_message(ColumnFault::kEmptyPrompt);
    case TableError::kColumnPromptTooLong:
      return column_fault_message(ColumnFault::kPromptTooLong);
    case TableError::kNotFound:
      return "this table does not exist";
    case TableError::kColumnNotFound:
      return "this column does not exist on the table";
  }
  std::unreachable();
}

bool find_column(const std::vector<TabularColumn>& columns, const Uuid& column_id) {
  return std::ranges::find(columns, column_id, &TabularColumn::id) != columns.end();
}

// Each lambda spells out its return type, because the visit needs one common type and the bodies
// return both refusals and event lists.
Result<std::vector<TableEvent>> decide_table_command(const TableAggregate& state,
                                                     const TableCommand& command,
                                                     const IdSource& new_id) {
  return std::visit(
      overloaded{
          [&](const CreateTable& c) -> Result<Events> {
            if (is_blank(c.name)) return refuse(TableError::kEmptyName);
            if (is_longer_than(c.name, kTableNameMaxChars)) return refuse(TableError::kNameTooLong);
            return Events{Created{c.matter_id, c.name}};
          },
          [&](const AddColumn& c) -> Result<Events> {
            // Existence comes before the text rules, so a blank column name sent to a deleted
            // table gives kNotFound, not kEmptyColumnName.
            if (!state.exists) return refuse(TableError::kNotFound);
            // A value here means a broken rule; nullopt lets the command through.
            if (auto fault = check_column_texts(c.name, c.prompt)) {
              return refuse(as_table_error(*fault));
            }
            // The new id is stored in the event, so replaying the stream gives the column the same
            // id each time.
            return Events{ColumnAdded{TabularColumn{new_id(), c.name, c.prompt, c.format}}};
          },
          [&](const RemoveColumn& c) -> Result<Events> {
            if (!state.exists) return refuse(TableError::kNotFound);
            // Without this check an unknown id would still append an event, one that removes
            // nothing when folded.
            if (!find_column(state.columns, c.column_id)) {
              return refuse(TableError::kColumnNotFound);
            }
            return Events{ColumnRemoved{c.column_id}};
          },
          [&](const DeleteTable& c) -> Result<Events> {
            // Makes a repeated delete harmless: once Deleted has been folded, exists is false and
            // the second command succeeds with an empty list.
            if (!state.exists) return Events{};
            return Events{Deleted{c.deleted_at}};
          },
      },
      command);
}

}  // namespace pelr::domain::tabular
