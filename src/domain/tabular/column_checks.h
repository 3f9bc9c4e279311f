#pragma once

// The text rules of a comparison column, shared by a table's AddColumn and a
// workflow's column set (both refuse with the same messages):
//   name blank                     "a column name must not be empty"
//   name over 200 characters       "a column name must be at most 200 characters"
//   prompt blank                   "a column prompt must not be empty"
//   prompt over 20000 characters   "a column prompt must be at most 20000 characters"
// checked in this order; blank and length as in text_limits.h. The id and the
// format of a column are not checked, and names need not be unique.
//
// Pure; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelr::domain::tabular {

inline constexpr std::size_t kColumnNameMaxChars = 200;
inline constexpr std::size_t kColumnPromptMaxChars = 20000;

enum class ColumnFault { kEmptyName, kNameTooLong, kEmptyPrompt, kPromptTooLong };

// The first rule the column breaks, or none.
std::optional<ColumnFault> check_column_texts(std::string_view name, std::string_view prompt);

// The message of `fault`, as listed above.
std::string column_fault_message(ColumnFault fault);

}  // namespace pelr::domain::tabular
