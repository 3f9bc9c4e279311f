#pragma once

// What one document's extraction call sends and how its reply becomes one
// outcome per column. One call answers every column of the table.
//
// The prompt, with no final line feed:
//   TABULAR_EXTRACTION_REQUEST\n
//   Answer every column listed below. Reply with exactly one line per column,
//   formatted as `{column_id}\t{value}` — the column id, a single tab character,
//   then the value. No other text.\n\n                      (the "\t" is backslash, t)
//   COLUMN<TAB><id><TAB><name><TAB><prompt><TAB><format word>\n   per column, in order
//   \n<the document as render_document_blocks gives it>
// Column names and prompts pass through neutralise_delimiters.
//
// The reply, line by line (LF splits; a CR ending a line is dropped): a line
// is trimmed of White_Space and skipped when empty or without a TAB; the part
// before its first TAB, trimmed, must read as a UUID (any of the four text
// forms) that is one of the columns' ids; the first such line of a column
// wins; its value is the trimmed rest, inner TABs kept, never checked against
// the format. A column without a line fails with "no value returned". A
// line with the id and a TAB only has no TAB left once trimmed, so a value
// is never empty.
//
// Pure; any thread.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/uuid.h"
#include "domain/tabular/tabular_column.h"
#include "readmodel/records.h"

namespace pelr::tabular {

inline constexpr std::string_view kNoValueReturned = "no value returned";

struct Extracted {
  Uuid column_id;
  std::string value;

  friend bool operator==(const Extracted&, const Extracted&) = default;
};

struct Failed {
  Uuid column_id;
  std::string error;

  friend bool operator==(const Failed&, const Failed&) = default;
};

using CellOutcome = std::variant<Extracted, Failed>;

std::string build_extraction_prompt(const std::vector<domain::tabular::TabularColumn>& columns,
                                    const readmodel::Document& document);

// One outcome per column, in column order.
std::vector<CellOutcome> parse_extraction_reply(
    std::string_view reply, const std::vector<domain::tabular::TabularColumn>& columns);

// Every column failed with `error` (the call itself failed).
std::vector<CellOutcome> fail_every_column(
    const std::vector<domain::tabular::TabularColumn>& columns, const std::string& error);

}  // namespace pelr::tabular
