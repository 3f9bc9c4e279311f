/*
 * Turns rows of the read tables into records. A decoder passes each column read and each parse
 * through a Steps value, which hands back the plain value and keeps the first failure, and then
 * checks failed() once before it returns the record. The order of the take calls is therefore the
 * order in which errors win, and moving a line can change which error a caller sees. Text that
 * needs parsing is mostly read up front and parsed later, so a missing column is reported before a
 * malformed value in another one. JSON columns go through from_json or the helpers at the top.
 */
#include "readmodel/decoding.h"

#include <optional>
#include <string>
#include <string_view>

#include "domain/documents/document_kind_json.h"
#include "domain/documents/extraction_json.h"
#include "domain/generation_state.h"
#include "domain/matters/jurisdiction.h"
#include "domain/matters/matter_status.h"
#include "domain/workflows/playbook_origin.h"
#include "readmodel/errors.h"
#include "readmodel/row_steps.h"

namespace pelr::readmodel {

namespace {

using base::sqlite::Statement;
namespace chat = domain::chat;
namespace citations = domain::citations;
namespace tabular = domain::tabular;

// SQLite integers are signed, so the sign is checked before the cast: -1 would otherwise turn into
// 18446744073709551615, while 0 and up convert unchanged.
Result<std::uint64_t> unsigned_size(std::int64_t stored) {
  if (stored < 0) return fail(integer_conversion_error());
  return static_cast<std::uint64_t>(stored);
}

// Distinguishes three outcomes: NULL gives a successful result holding no extraction, valid text
// gives one holding the extraction, and text that does not parse gives the parser's error. An
// empty string counts as text and goes to the parser.
Result<std::optional<domain::documents::Extraction>> optional_extraction(
    const std::optional<std::string>& text) {
  if (!text) return std::optional<domain::documents::Extraction>();
  Result<domain::documents::Extraction> extraction = domain::documents::parse_extraction(*text);
  if (!extraction) return fail(extraction.error());
  return std::optional<domain::documents::Extraction>(std::move(*extraction));
}

// The same three outcomes as optional_extraction, for one citation: absent for NULL, the parsed
// CitationRef, or the reader's error.
Result<std::optional<citations::CitationRef>> optional_citation(
    const std::optional<std::string>& text) {
  if (!text) return std::optional<citations::CitationRef>();
  Result<citations::CitationRef> citation = from_json<citations::CitationRef>(*text);
  if (!citation) return fail(citation.error());
  return std::optional<citations::CitationRef>(std::move(*citation));
}

// One id column read as text and parsed.
Result<Uuid> id_column(const Statement& row, std::string_view column) {
  // The read is checked before the parse, so a missing or NULL column yields the column reader's
  // error rather than the UUID parser's.
  Result<std::string> stored = text(row, column);
  if (!stored) return fail(stored.error());
  return Uuid::parse(*stored);
}

}  // namespace

// Seven columns are read before anything is parsed. If id holds a malformed UUID and last_activity
// is NULL, the error is the one for last_activity, because its read comes first.
Result<Matter> decode_matter_row(const Statement& row) {
  Steps s;
  std::string id = s.take(text(row, "id"));
  std::string jurisdictions = s.take(text(row, "jurisdictions"));
  std::string governing_law = s.take(text(row, "governing_law"));
  std::string status = s.take(text(row, "status"));
  std::string opened_on = s.take(text(row, "opened_on"));
  std::string last_activity = s.take(text(row, "last_activity"));
  std::optional<std::string> trusted_root = s.take(optional_text(row, "trusted_root"));
  Matter m;
  // Parsing starts here and runs even when a read above failed. That is harmless: the first error
  // stays in Steps, and the half-filled record is dropped at the failed() check.
  m.id = s.take(Uuid::parse(id));
  m.matter_number = s.take(text(row, "matter_number"));
  m.title = s.take(text(row, "title"));
  m.client = s.take(text(row, "client"));
  m.governing_law = s.take(from_json<domain::matters::Jurisdiction>(governing_law));
  m.jurisdictions = s.take(from_json<std::vector<domain::matters::Jurisdiction>>(jurisdictions));
  m.status = s.take(from_json<domain::matters::MatterStatus>(status));
  m.opened_on = s.take(instant(opened_on));
  m.last_activity = s.take(instant(last_activity));
  // Needs no parse, so it is moved in as stored; a NULL column leaves it empty.
  m.trusted_root = std::move(trusted_root);
  if (s.failed()) return std::move(s).error();
  return m;
}

// Fills everything but the document's extraction, whose text is kept beside it in extraction_json.
// decode_document_row builds on this, so a column added here reaches both kinds of listing.
Result<StoredDocument> decode_stored_document_row(const Statement& row) {
  Steps s;
  std::string id = s.take(text(row, "id"));
  std::string matter_id = s.take(text(row, "matter_id"));
  std::string kind = s.take(text(row, "kind"));
  std::int64_t size_bytes = s.take(store::integer_column(row, "size_bytes"));
  std::string attached_at = s.take(text(row, "attached_at"));
  StoredDocument stored;
  // Read before the id is parsed, so a column of the wrong type here is reported ahead of a
  // malformed id.
  stored.extraction_json = s.take(optional_text(row, "extraction_json"));
  // A reference into the result, so the assignments below fill stored.document in place.
  Document& d = stored.document;
  d.id = s.take(Uuid::parse(id));
  d.matter_id = s.take(Uuid::parse(matter_id));
  d.title = s.take(text(row, "title"));
  d.kind = s.take(from_json<domain::documents::DocumentKind>(kind));
  d.source_path = s.take(text(row, "source_path"));
  // If the read of size_bytes failed, that error is already kept and the outcome of this check
  // does not matter.
  d.size_bytes = s.take(unsigned_size(size_bytes));
  d.attached_at = s.take(instant(attached_at));
  if (s.failed()) return std::move(s).error();
  return stored;
}

// Touches only id and title, so it works on the two-column query of
// list_document_titles_by_matter, where the full decoder would fail on the missing columns.
Result<DocumentTitle> decode_document_title_row(const Statement& row) {
  Steps s;
  DocumentTitle d;
  d.id = s.take(id_column(row, "id"));
  d.title = s.take(text(row, "title"));
  if (s.failed()) return std::move(s).error();
  return d;
}

Result<Document> decode_document_row(const Statement& row) {
  Result<StoredDocument> stored = decode_stored_document_row(row);
  if (!stored) return fail(std::move(stored.error()));
  // The extraction is parsed last, after the row has passed every other check, so its error shows
  // up only when the remaining columns are sound.
  auto extraction = optional_extraction(stored->extraction_json);
  if (!extraction) return fail(std::move(extraction.error()));
  stored->document.extraction = std::move(*extraction);
  return std::move(stored->document);
}

// Reads back what apply_chat_event wrote. Role and status are stored as JSON strings with their
// quotes, which is why they go through from_json while content is taken as plain text.
Result<chat::ChatMessage> decode_chat_message_row(const Statement& row) {
  Steps s;
  std::string id = s.take(text(row, "id"));
  std::string matter_id = s.take(text(row, "matter_id"));
  std::string role = s.take(text(row, "role"));
  std::string status = s.take(text(row, "status"));
  std::string cited = s.take(text(row, "citations"));
  std::string created_at = s.take(text(row, "created_at"));
  chat::ChatMessage m;
  m.id = s.take(Uuid::parse(id));
  m.matter_id = s.take(Uuid::parse(matter_id));
  m.role = s.take(from_json<chat::ChatRole>(role));
  m.content = s.take(text(row, "content"));
  m.status = s.take(from_json<chat::TurnStatus>(status));
  m.provider = s.take(optional_text(row, "provider"));
  m.model = s.take(optional_text(row, "model"));
  m.error = s.take(optional_text(row, "error"));
  // The stored "[]" parses to an empty vector. The column is required, so NULL is an error and not
  // an empty list.
  m.citations = s.take(from_json<std::vector<citations::VerifiedCitation>>(cited));
  m.created_at = s.take(instant(created_at));
  if (s.failed()) return std::move(s).error();
  return m;
}

// Unlike the other decoders, this one reads columns_json and origin_json just before parsing each.
// A malformed columns_json is therefore reported ahead of a missing origin_json.
Result<Workflow> decode_workflow_row(const Statement& row) {
  Steps s;
  std::string id = s.take(text(row, "id"));
  std::string created_at = s.take(text(row, "created_at"));
  std::string updated_at = s.take(text(row, "updated_at"));
  Workflow w;
  w.id = s.take(Uuid::parse(id));
  w.name = s.take(text(row, "name"));
  w.body = s.take(text(row, "body"));
  std::string columns = s.take(text(row, "columns_json"));
  w.columns = s.take(from_json<std::vector<tabular::TabularColumn>>(columns));
  std::string origin = s.take(text(row, "origin_json"));
  w.origin = s.take(from_json<domain::workflows::PlaybookOrigin>(origin));
  w.created_at = s.take(instant(created_at));
  w.updated_at = s.take(instant(updated_at));
  if (s.failed()) return std::move(s).error();
  return w;
}

// Takes the id from section_id, not id. The position column is left to the query, whose ORDER BY
// gives the sections their order.
Result<domain::drafting::DraftSection> decode_draft_section_row(const Statement& row) {
  Steps s;
  domain::drafting::DraftSection section;
  section.id = s.take(id_column(row, "section_id"));
  section.title = s.take(text(row, "title"));
  section.brief = s.take(text(row, "brief"));
  if (s.failed()) return std::move(s).error();
  return section;
}

// Text and error are read independently of the state, so a row in the done state may still come
// without text; pair_sections_with_content checks for that.
Result<SectionContent> decode_section_content_row(const Statement& row) {
  Steps s;
  std::string section_id = s.take(text(row, "section_id"));
  std::string state = s.take(text(row, "state"));
  SectionContent c;
  c.section_id = s.take(Uuid::parse(section_id));
  c.state = s.take(from_json<domain::GenerationState>(state));
  c.text = s.take(optional_text(row, "text"));
  c.error = s.take(optional_text(row, "error"));
  if (s.failed()) return std::move(s).error();
  return c;
}

Result<tabular::TabularColumn> decode_tabular_column_row(const Statement& row) {
  Steps s;
  std::string column_id = s.take(text(row, "column_id"));
  std::string format = s.take(text(row, "format"));
  tabular::TabularColumn c;
  c.id = s.take(Uuid::parse(column_id));
  c.name = s.take(text(row, "name"));
  c.prompt = s.take(text(row, "prompt"));
  // The format is parsed after name and prompt are read, so a missing name wins over an unknown
  // format.
  c.format = s.take(from_json<tabular::ColumnFormat>(format));
  if (s.failed()) return std::move(s).error();
  return c;
}

Result<tabular::TabularCell> decode_tabular_cell_row(const Statement& row) {
  Steps s;
  std::string row_document_id = s.take(text(row, "row_document_id"));
  std::string column_id = s.take(text(row, "column_id"));
  std::string state = s.take(text(row, "state"));
  // Only the column's type is checked here; the citation's JSON is parsed further down, after both
  // ids and the state.
  std::optional<std::string> citation = s.take(optional_text(row, "citation_json"));
  tabular::TabularCell c;
  c.row_document_id = s.take(Uuid::parse(row_document_id));
  c.column_id = s.take(Uuid::parse(column_id));
  c.state = s.take(from_json<domain::GenerationState>(state));
  c.value = s.take(optional_text(row, "value"));
  c.citation = s.take(optional_citation(citation));
  c.error = s.take(optional_text(row, "error"));
  if (s.failed()) return std::move(s).error();
  return c;
}

// Expects the column names orphan_id and matter_id, so a query over a table with other names must
// alias them.
Result<OrphanRow> decode_orphan_row(const Statement& row) {
  Steps s;
  std::string orphan_id = s.take(text(row, "orphan_id"));
  std::string matter_id = s.take(text(row, "matter_id"));
  OrphanRow o;
  o.orphan_id = s.take(Uuid::parse(orphan_id));
  o.matter_id = s.take(Uuid::parse(matter_id));
  if (s.failed()) return std::move(s).error();
  return o;
}

// A chat orphan is known by its matter alone, so a single id is returned instead of an OrphanRow.
Result<Uuid> decode_orphan_chat_row(const Statement& row) {
  return id_column(row, "matter_id");
}

Result<Uuid> decode_row_document_id(const Statement& row) {
  return id_column(row, "row_document_id");
}

}  // namespace pelr::readmodel
