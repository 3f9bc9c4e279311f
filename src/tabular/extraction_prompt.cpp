/*
 * Builds the prompt that asks for all columns of one document and turns the reply back into
 * outcomes. Column ids tie the two together: the prompt writes them out and the reply's lines are
 * matched by them, so the order of lines for different columns does not matter. Whatever the reply
 * holds, the result has one outcome per column in column order.
 */
#include "tabular/extraction_prompt.h"

#include <optional>
#include <span>
#include <unordered_map>

#include "base/unicode.h"
#include "host/document_blocks.h"

namespace pelr::tabular {

namespace {

using domain::tabular::TabularColumn;
using host::neutralise_delimiters;
using host::render_document_blocks;

constexpr std::string_view kInstruction =
    "Answer every column listed below. Reply with exactly one line per column, formatted as "
    "`{column_id}\\t{value}` — the column id, a single tab character, then the value. No other "
    "text.\n\n";

// The column of `columns` that `id_text` names, if any.
std::optional<Uuid> column_id_of(std::string_view id_text,
                                 const std::vector<TabularColumn>& columns) {
  // Ids are compared as parsed values, so a different spelling of the same UUID still matches.
  auto id = Uuid::parse(base::trim_white_space(id_text));
  if (!id) return std::nullopt;
  for (const TabularColumn& column : columns) {
    if (column.id == *id) return *id;
  }
  return std::nullopt;
}

}  // namespace

std::string build_extraction_prompt(const std::vector<TabularColumn>& columns,
                                    const readmodel::Document& document) {
  std::string prompt = "TABULAR_EXTRACTION_REQUEST\n";
  prompt.append(kInstruction);
  for (const TabularColumn& column : columns) {
    prompt.append("COLUMN\t").append(column.id.to_string()).append("\t");
    prompt.append(neutralise_delimiters(column.name)).append("\t");
    prompt.append(neutralise_delimiters(column.prompt)).append("\t");
    prompt.append(domain::tabular::column_format_as_str(column.format)).append("\n");
  }
  // The COLUMN lines already end in a line feed, so this one leaves a blank line before the
  // blocks. A document that renders nothing adds nothing.
  if (auto blocks = render_document_blocks(std::span(&document, 1))) {
    prompt.append("\n").append(*blocks);
  }
  return prompt;
}

std::vector<CellOutcome> parse_extraction_reply(std::string_view reply,
                                                const std::vector<TabularColumn>& columns) {
  std::unordered_map<Uuid, std::string> values;
  // Uses <= so that start may equal the size: substr then gives an empty line, which is skipped.
  // The last line sets start to size + 1, which ends the loop.
  for (std::size_t start = 0; start <= reply.size();) {
    std::size_t end = reply.find('\n', start);
    if (end == std::string_view::npos) end = reply.size();
    std::string_view line = reply.substr(start, end - start);
    // Advanced before the checks below, so that each continue moves on to the next line.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = base::trim_white_space(line);
    std::size_t tab = line.find('\t');
    if (line.empty() || tab == std::string_view::npos) continue;
    std::optional<Uuid> column_id = column_id_of(line.substr(0, tab), columns);
    if (!column_id || values.contains(*column_id)) continue;
    values.emplace(*column_id, std::string(base::trim_white_space(line.substr(tab + 1))));
  }
  std::vector<CellOutcome> outcomes;
  outcomes.reserve(columns.size());
  for (const TabularColumn& column : columns) {
    auto found = values.find(column.id);
    if (found != values.end()) {
      outcomes.emplace_back(Extracted{column.id, found->second});
    } else {
      outcomes.emplace_back(Failed{column.id, std::string(kNoValueReturned)});
    }
  }
  return outcomes;
}

// Same size and order as a parsed reply, so callers can handle both alike.
std::vector<CellOutcome> fail_every_column(const std::vector<TabularColumn>& columns,
                                           const std::string& error) {
  std::vector<CellOutcome> outcomes;
  outcomes.reserve(columns.size());
  for (const TabularColumn& column : columns) outcomes.emplace_back(Failed{column.id, error});
  return outcomes;
}

}  // namespace pelr::tabular
