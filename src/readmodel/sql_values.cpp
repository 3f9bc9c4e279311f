/*
 * Turns a list of values into bound parameters by looking at which type each one holds, and offers
 * a one-call way to prepare a statement with them.
 */
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

Result<void> bind_values(base::sqlite::Statement& statement, std::initializer_list<SqlValue> values,
                         TextBinding texts) {
  // SQLite numbers its parameters from 1, so the first value goes to 1 and the third to 3.
  int index = 1;
  for (const SqlValue& value : values) {
    Result<void> bound;
    if (const std::int64_t* integer = std::get_if<std::int64_t>(&value)) {
      bound = statement.bind_int64(index, *integer);
    } else if (const std::string_view* text = std::get_if<std::string_view>(&value)) {
      bound = texts == TextBinding::kCopied ? statement.bind_text(index, *text)
                                            : statement.bind_text_unowned(index, *text);
    } else {
      bound = statement.bind_null(index);
    }
    if (!bound) return bound;
    ++index;
  }
  return {};
}

Result<base::sqlite::Statement> prepare_bound(base::sqlite::Connection& db, std::string_view sql,
                                              std::initializer_list<SqlValue> values) {
  Result<base::sqlite::Statement> statement = db.prepare(sql);
  if (!statement) return statement;
  // Uses the copying default, because the statement is returned and stepped after the caller's
  // temporary texts are gone.
  if (Result<void> bound = bind_values(*statement, values); !bound) return fail(bound.error());
  return statement;
}

}  // namespace pelr::readmodel
