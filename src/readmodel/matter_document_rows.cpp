#include "readmodel/matter_document_rows.h"

#include <cstdint>
#include <limits>
#include <string>

#include "base/json/codec.h"
#include "domain/overloaded.h"
#include "readmodel/errors.h"

namespace pelr::readmodel {

namespace {

namespace matters = domain::matters;
namespace documents = domain::documents;

constexpr std::string_view kInsertMatter =
    "INSERT OR REPLACE INTO matters\n"
    "                 (id, matter_number, title, client, governing_law, jurisdictions,\n"
    "                  status, opened_on, last_activity)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kSetTrustedRoot = "UPDATE matters SET trusted_root = ? WHERE id = ?";
constexpr std::string_view kSetStatus = "UPDATE matters SET status = ? WHERE id = ?";
constexpr std::string_view kEditDetails =
    "UPDATE matters\n"
    "                 SET title = ?, client = ?, governing_law = ?, jurisdictions = ?,\n"
    "                     last_activity = ?\n"
    "                 WHERE id = ?";
constexpr std::string_view kDeleteMatter = "DELETE FROM matters WHERE id = ?";

constexpr std::string_view kInsertDocument =
    "INSERT OR REPLACE INTO documents\n"
    "                 (id, matter_id, title, kind, source_path, size_bytes, attached_at,\n"
    "                  extraction_json)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kDeleteDocument = "DELETE FROM documents WHERE id = ?";
constexpr std::string_view kSetExtraction = "UPDATE documents SET extraction_json = ? WHERE id = ?";

Result<void> set_status(RowWriter& rows, const std::string& id, matters::MatterStatus status) {
  return rows.run(kSetStatus, {json::write(status), id});
}

}  // namespace

Result<void> apply_matter_event(RowWriter& rows, const Uuid& matter_id,
                                const store::StoredEvent<matters::MatterEvent>& event) {
  const std::string id = matter_id.to_string();
  return std::visit(
      domain::overloaded{
          [&](const matters::MatterCreated& e) {
            const std::string opened_on = e.opened_on.to_rfc3339_offset();
            return rows.run(kInsertMatter,
                            {e.id.to_string(), e.matter_number, e.title, e.client,
                             json::write(e.governing_law), json::write(e.jurisdictions),
                             json::write(matters::MatterStatus::kActive), opened_on, opened_on});
          },
          [&](const matters::DirectoryTrusted& e) {
            return rows.run(kSetTrustedRoot, {e.path, id});
          },
          [&](const matters::Closed&) {
            return set_status(rows, id, matters::MatterStatus::kClosed);
          },
          [&](const matters::DetailsEdited& e) {
            return rows.run(kEditDetails,
                            {e.title, e.client, json::write(e.governing_law),
                             json::write(e.jurisdictions), e.edited_at.to_rfc3339_offset(), id});
          },
          [&](const matters::Reopened&) {
            return set_status(rows, id, matters::MatterStatus::kActive);
          },
          [&](const matters::Deleted&) { return rows.run(kDeleteMatter, {id}); },
      },
      event.data);
}

Result<void> apply_document_event(RowWriter& rows,
                                  const store::StoredEvent<documents::DocumentEvent>& event) {
  return std::visit(
      domain::overloaded{
          [&](const documents::Attached& e) -> Result<void> {
            if (e.size_bytes >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
              return fail(integer_conversion_error());
            }
            return rows.run(kInsertDocument, {e.document_id.to_string(), e.matter_id.to_string(),
                                              e.title, json::write(e.kind), e.source_path,
                                              static_cast<std::int64_t>(e.size_bytes),
                                              e.attached_at.to_rfc3339_offset(), nullptr});
          },
          [&](const documents::Detached& e) {
            return rows.run(kDeleteDocument, {e.document_id.to_string()});
          },
          [&](const documents::Extracted& e) {
            return rows.run(kSetExtraction, {documents::serialize_extraction(e.extraction),
                                             e.document_id.to_string()});
          },
      },
      event.data);
}

}  // namespace pelr::readmodel
