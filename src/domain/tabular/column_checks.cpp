/*
 * Finds the first text rule a column breaks and words it as a message. The check returns a plain
 * enum, so callers can map a fault to their own error type and still share the wording.
 */
#include "domain/tabular/column_checks.h"

#include <fmt/format.h>

#include <utility>

#include "domain/text_limits.h"

namespace pelr::domain::tabular {

// The name is judged completely before the prompt: a 201-character name with a blank prompt gives
// kNameTooLong.
std::optional<ColumnFault> check_column_texts(std::string_view name, std::string_view prompt) {
  if (is_blank(name)) return ColumnFault::kEmptyName;
  if (is_longer_than(name, kColumnNameMaxChars)) return ColumnFault::kNameTooLong;
  if (is_blank(prompt)) return ColumnFault::kEmptyPrompt;
  if (is_longer_than(prompt, kColumnPromptMaxChars)) return ColumnFault::kPromptTooLong;
  return std::nullopt;
}

std::string column_fault_message(ColumnFault fault) {
  switch (fault) {
    case ColumnFault::kEmptyName:
      return "a column name must not be empty";
    case ColumnFault::kNameTooLong:
      return fmt::format("a column name must be at most {} characters", kColumnNameMaxChars);
    case ColumnFault::kEmptyPrompt:
      return "a column prompt must not be empty";
    case ColumnFault::kPromptTooLong:
      return fmt::format("a column prompt must be at most {} characters", kColumnPromptMaxChars);
  }
  // Each enumerator returns above; reaching this point with any other value is undefined
  // behaviour.
  std::unreachable();
}

}  // namespace pelr::domain::tabular
