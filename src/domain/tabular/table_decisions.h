#pragma once

// The table decision: one `TableCommand` and the table's folded state in, the
// events to append (none or one) or a `TableError` out.
//
// Pure but for the id of an added column, drawn from `new_id` only after every
// check has passed. The command actor rehydrates table_stream_id(id), calls
// the decision, appends what it returns and replies with the error's message
// unchanged. Cell outcomes are never decided here: the actor appends them as
// they come.
//
// Checks run in the order listed; the first that fails decides:
//   CreateTable   name blank, name over 200 characters; the state is not looked at
//                 (every create targets a freshly minted id) -> `created`
//   AddColumn     table does not exist; then the column rules of column_checks.h
//                 -> `columnAdded` with a new id and the name, prompt and format as given
//   RemoveColumn  table does not exist; no column with the id -> `columnRemoved`
//   DeleteTable   table does not exist -> no event and no error; else `deleted`
// Texts go into the events exactly as received.

#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/id_source.h"
#include "domain/tabular/table_aggregate.h"
#include "domain/tabular/table_event.h"
#include "domain/tabular/tabular_column.h"

namespace pelr::domain::tabular {

inline constexpr std::size_t kTableNameMaxChars = 200;

struct CreateTable {
  Uuid matter_id;
  std::string name;
};

struct AddColumn {
  std::string name;
  std::string prompt;
  ColumnFormat format = ColumnFormat::kText;
};

struct RemoveColumn {
  Uuid column_id;
};

struct DeleteTable {
  UtcTime deleted_at;
};

using TableCommand = std::variant<CreateTable, AddColumn, RemoveColumn, DeleteTable>;

// In declaration order, with their messages:
//   kEmptyName            "a table name must not be empty"
//   kNameTooLong          "a table name must be at most 200 characters"
//   kEmptyColumnName      "a column name must not be empty"
//   kColumnNameTooLong    "a column name must be at most 200 characters"
//   kEmptyColumnPrompt    "a column prompt must not be empty"
//   kColumnPromptTooLong  "a column prompt must be at most 20000 characters"
//   kNotFound             "this table does not exist"
//   kColumnNotFound       "this column does not exist on the table"
enum class TableError {
  kEmptyName,
  kNameTooLong,
  kEmptyColumnName,
  kColumnNameTooLong,
  kEmptyColumnPrompt,
  kColumnPromptTooLong,
  kNotFound,
  kColumnNotFound,
};

std::string table_error_message(TableError error);

// True when a column of `columns` has the id.
bool find_column(const std::vector<TabularColumn>& columns, const Uuid& column_id);

Result<std::vector<TableEvent>> decide_table_command(const TableAggregate& state,
                                                     const TableCommand& command,
                                                     const IdSource& new_id = random_id);

}  // namespace pelr::domain::tabular
