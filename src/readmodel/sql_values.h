#pragma once

// The values bound to the "?" placeholders of the read-model statements:
// NULL, a 64-bit integer or a text (copied when bound, so a view of a
// temporary lives long enough when the call that binds it is one expression;
// RowWriter, which runs and clears a statement within that expression, binds
// texts without copying them).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"

namespace pelr::readmodel {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

// A text, or NULL when absent.
inline SqlValue text_or_null(const std::optional<std::string>& text) {
  if (text) return std::string_view(*text);
  return nullptr;
}

// Whether bound texts are copied, or only pointed to by a caller that steps
// the statement and clears its bindings while the texts are alive.
enum class TextBinding { kCopied, kUnowned };

// Binds `values` to parameters 1, 2, ... of `statement`; the SQL layer's error
// when one does not bind.
Result<void> bind_values(base::sqlite::Statement& statement, std::initializer_list<SqlValue> values,
                         TextBinding texts = TextBinding::kCopied);

// `sql` prepared on `db` with `values` bound, ready to step.
Result<base::sqlite::Statement> prepare_bound(base::sqlite::Connection& db, std::string_view sql,
                                              std::initializer_list<SqlValue> values);

}  // namespace pelr::readmodel
