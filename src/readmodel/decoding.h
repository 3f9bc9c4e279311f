#pragma once

// Row decoders: one read-table row (as "SELECT *" or the named query returns
// it) into its record. Columns are looked up by name, so their order in the
// table does not matter and other columns are ignored.
//
// Reading a column: a required one must hold TEXT (INTEGER for size_bytes);
// a missing column, a NULL or another SQL type fails with the column reader's
// error. An optional one reads NULL as absent. Then, as the column holds:
//   ids       UUID text in any of the four forms (hyphenated, 32 digits,
//             braced, urn:uuid:), either letter case; the UUID parser's error
//   instants  RFC 3339 with a required offset ("T", "t" or a space before the
//             time), converted to UTC; the time parser's error
//   values    the JSON string of the value's name, or a one-key object naming
//             it with null; white space around allowed, nothing after; the
//             JSON reader's error, which lists the accepted names
//   JSON      exactly one JSON document of the column's type; the reader's error
// Each decoder reads and parses in a fixed order, so when several columns are
// bad the first in that order decides the error. Errors are passed on with
// nothing added.
//
// decode_rows applies a decoder to every row of a statement in order; the first
// row that fails ends it with that error, and nothing decoded is returned.
// decode_first decodes the first row only, none when there is no row.
//
// Use on the thread that owns the statement, while it stands on a row.

#include <optional>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/sqlite/statement.h"
#include "base/uuid.h"
#include "domain/chat/chat_message.h"
#include "domain/drafting/draft_section.h"
#include "domain/tabular/tabular_column.h"
#include "domain/tabular/tabular_grid.h"
#include "readmodel/records.h"

namespace pelr::readmodel {

// matters: id, jurisdictions, governing_law, status, opened_on, last_activity,
// trusted_root; then the id, matter_number, title, client, the governing law,
// the jurisdictions (an array, order and repeats kept), the status, the times.
Result<Matter> decode_matter_row(const base::sqlite::Statement& row);

// documents: id, matter_id, kind, size_bytes, attached_at, extraction_json;
// then the ids, title, kind ("pdf" or "docx"), source_path, the size (negative
// fails with kIntegerConversion), the time, the extraction (NULL is none; any
// text, empty and "null" included, must be an extraction).
Result<Document> decode_document_row(const base::sqlite::Statement& row);
// The same row with the same checks in the same order, except that the
// extraction column is kept as its stored text (NULL as none), unread.
Result<StoredDocument> decode_stored_document_row(const base::sqlite::Statement& row);
// The id and title columns of a documents row alone.
Result<DocumentTitle> decode_document_title_row(const base::sqlite::Statement& row);

// chat_messages: id, matter_id, role, status, citations, created_at; then the
// ids, role, content, status, provider, model, error, citations (an array of
// VerifiedCitation), created_at. seq is not read.
Result<domain::chat::ChatMessage> decode_chat_message_row(const base::sqlite::Statement& row);

// workflows: id, created_at, updated_at; the id; name, body, columns_json (an
// array of TabularColumn); origin_json (a PlaybookOrigin); the two times.
Result<Workflow> decode_workflow_row(const base::sqlite::Statement& row);

// draft_sections: section_id (a UUID), title, brief. draft_id and position are
// not read.
Result<domain::drafting::DraftSection> decode_draft_section_row(const base::sqlite::Statement& row);

// draft_section_content: section_id, state; the id, the state; text and error
// (optional).
Result<SectionContent> decode_section_content_row(const base::sqlite::Statement& row);

// tabular_columns: column_id, format; the id; name, prompt; the format.
Result<domain::tabular::TabularColumn> decode_tabular_column_row(
    const base::sqlite::Statement& row);

// tabular_cells: row_document_id, column_id, state, citation_json; the two ids,
// the state, value, the citation (NULL is none; any text, "null" included, must
// be one CitationRef), error. The fields are not checked against the state.
Result<domain::tabular::TabularCell> decode_tabular_cell_row(const base::sqlite::Statement& row);

// The orphan queries of documents, drafts and tables: orphan_id, matter_id.
Result<OrphanRow> decode_orphan_row(const base::sqlite::Statement& row);

// The orphan query of chat rows: matter_id.
Result<Uuid> decode_orphan_chat_row(const base::sqlite::Statement& row);

// A table's grid rows: row_document_id.
Result<Uuid> decode_row_document_id(const base::sqlite::Statement& row);

template <class T>
Result<std::vector<T>> decode_rows(base::sqlite::Statement& statement,
                                   Result<T> (*decode)(const base::sqlite::Statement&)) {
  std::vector<T> out;
  for (;;) {
    Result<bool> row = statement.step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return out;
    Result<T> record = decode(statement);
    if (!record) return std::unexpected(std::move(record.error()));
    out.push_back(std::move(*record));
  }
}

template <class T>
Result<std::optional<T>> decode_first(base::sqlite::Statement& statement,
                                      Result<T> (*decode)(const base::sqlite::Statement&)) {
  Result<bool> row = statement.step();
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::optional<T>();
  Result<T> record = decode(statement);
  if (!record) return std::unexpected(std::move(record.error()));
  return std::optional<T>(std::move(*record));
}

}  // namespace pelr::readmodel
