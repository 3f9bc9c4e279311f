#pragma once

// The reading of one row in a fixed order, shared by the row decoders and the
// queries that read a parent row around its children: each step's value is
// taken and the first failure is kept as the row's error. Steps after a
// failure still run (on default values) but can no longer change the outcome,
// so the order of the steps alone decides which error a bad row gives.
//
//   Steps s;
//   std::string id = s.take(text(row, "id"));
//   record.id = s.take(Uuid::parse(id));
//   if (s.failed()) return std::move(s).error();

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/codec.h"
#include "base/result.h"
#include "base/sqlite/statement.h"
#include "base/utc_time.h"
#include "store/row_columns.h"

namespace pelr::readmodel {

class Steps {
 public:
  template <class T>
  T take(Result<T> step) {
    if (step) return std::move(*step);
    if (!error_) error_ = std::move(step.error());
    return T{};
  }
  bool failed() const { return error_.has_value(); }
  std::unexpected<Error> error() && { return std::unexpected(std::move(*error_)); }

 private:
  std::optional<Error> error_;
};

// A required text column: TEXT only, never NULL.
inline Result<std::string> text(const base::sqlite::Statement& row, std::string_view column) {
  return store::text_column(row, column);
}

// A text column that reads NULL as absent.
inline Result<std::optional<std::string>> optional_text(const base::sqlite::Statement& row,
                                                        std::string_view column) {
  return store::nullable_text_column(row, column);
}

// A stored instant: RFC 3339 with a required offset, converted to UTC.
inline Result<UtcTime> instant(const std::string& text) {
  return UtcTime::parse_rfc3339_strict(text);
}

// A stored JSON document of one T, white space around it allowed.
template <class T>
Result<T> from_json(const std::string& text) {
  return json::read_text<T>(text);
}

}  // namespace pelr::readmodel
