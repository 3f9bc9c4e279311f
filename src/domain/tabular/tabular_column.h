#pragma once

// `TabularColumn`: one comparison column, a question put to every document of
// a table; also the element of a workflow's column list. `ColumnFormat` is
// the kind of answer it asks for.
//
// JSON (table events, workflow events, read tables, the front end):
//   {"id":"...","name":"...","prompt":"...","format":"yesNo"}
// all four keys required, in this order when written; read in any order,
// unknown keys skipped, or as an array of the four values. The formats are
// written "text", "yesNo", "date", "currency" and read as exactly these texts
// (or as a one-key object naming one).
//
// Plain values; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/enum.h"
#include "base/json/record.h"
#include "base/result.h"
#include "base/uuid.h"

namespace pelr::domain::tabular {

enum class ColumnFormat : std::uint8_t { kText, kYesNo, kDate, kCurrency };

struct TabularColumn {
  Uuid id;  // fixed when the column is added; names it in every later event
  std::string name;
  std::string prompt;
  ColumnFormat format = ColumnFormat::kText;

  friend bool operator==(const TabularColumn&, const TabularColumn&) = default;
};

std::string_view column_format_as_str(ColumnFormat format);

// Fails with "unknown variant `{}`, expected one of `text`, `yesNo`, `date`, `currency`".
Result<ColumnFormat> parse_column_format(std::string_view text);

}  // namespace pelr::domain::tabular

template <>
struct pelr::json::Codec<pelr::domain::tabular::ColumnFormat> {
  static const Enum<pelr::domain::tabular::ColumnFormat>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::tabular::TabularColumn> {
  static const Record<pelr::domain::tabular::TabularColumn>& shape();
};
