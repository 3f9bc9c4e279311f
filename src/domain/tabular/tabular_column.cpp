/*
 * Gives the column format and the column record their JSON shapes. Conversion to and from plain
 * text goes through the same format table as the JSON, so both use the same names.
 */
#include "domain/tabular/tabular_column.h"

namespace pelr::domain::tabular {

std::string_view column_format_as_str(ColumnFormat format) {
  return json::Codec<ColumnFormat>::shape().name(format);
}

Result<ColumnFormat> parse_column_format(std::string_view text) {
  return json::Codec<ColumnFormat>::shape().parse(text);
}

}  // namespace pelr::domain::tabular

namespace pelr::json {

using namespace pelr::domain::tabular;

const Enum<ColumnFormat>& Codec<ColumnFormat>::shape() {
  // Built on the first call. Initialising a function-local static is thread-safe, and the returned
  // reference stays valid until the program exits.
  static const Enum<ColumnFormat> e{{"text", ColumnFormat::kText},
                                    {"yesNo", ColumnFormat::kYesNo},
                                    {"date", ColumnFormat::kDate},
                                    {"currency", ColumnFormat::kCurrency}};
  return e;
}

const Record<TabularColumn>& Codec<TabularColumn>::shape() {
  static const Record<TabularColumn> r{
      "TabularColumn", field("id", &TabularColumn::id), field("name", &TabularColumn::name),
      field("prompt", &TabularColumn::prompt), field("format", &TabularColumn::format)};
  return r;
}

}  // namespace pelr::json
