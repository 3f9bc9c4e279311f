/*
 * Applies one stored workflow event to its row in workflows: the visitor picks the case for the
 * event's type, and each case runs a single statement. There is no catch-all, so a new event type
 * does not compile until it is handled here.
 */
#include "readmodel/workflow_rows.h"

#include <string>

#include "base/json/codec.h"
#include "domain/overloaded.h"

namespace pelr::readmodel {

namespace {

namespace workflows = domain::workflows;

// Leaving out columns_json and origin_json means that a repeated creation also resets both to
// their defaults.
constexpr std::string_view kInsertWorkflow =
    "INSERT OR REPLACE INTO workflows\n"
    "                 (id, name, body, created_at, updated_at)\n"
    "                 VALUES (?, ?, ?, ?, ?)";
// Parameters bind by position, and the updates take the id last where the insert takes it first.
constexpr std::string_view kRename =
    "UPDATE workflows SET name = ?, origin_json = ?, updated_at = ? WHERE id = ?";
constexpr std::string_view kEditBody =
    "UPDATE workflows SET body = ?, origin_json = ?, updated_at = ? WHERE id = ?";
constexpr std::string_view kSetColumns =
    "UPDATE workflows SET columns_json = ?, origin_json = ?, updated_at = ? WHERE id = ?";
constexpr std::string_view kSetOrigin =
    "UPDATE workflows SET origin_json = ?, updated_at = ? WHERE id = ?";
constexpr std::string_view kDeleteWorkflow = "DELETE FROM workflows WHERE id = ?";

// The same text as the column's default.
constexpr std::string_view kAuthoredOrigin = R"({"kind":"authored"})";

}  // namespace

Result<void> apply_workflow_event(RowWriter& rows, const Uuid& workflow_id,
                                  const store::StoredEvent<workflows::WorkflowEvent>& event) {
  const std::string id = workflow_id.to_string();
  const std::string recorded = event.created_utc.to_rfc3339_offset();
  return std::visit(
      domain::overloaded{
          [&](const workflows::Created& e) {
            return rows.run(kInsertWorkflow, {id, e.name, e.body, recorded, recorded});
          },
          [&](const workflows::Renamed& e) {
            // Name and origin change in one statement, so the row never holds the new name beside
            // the old origin.
            return rows.run(kRename, {e.name, kAuthoredOrigin, recorded, id});
          },
          [&](const workflows::BodyEdited& e) {
            return rows.run(kEditBody, {e.body, kAuthoredOrigin, recorded, id});
          },
          [&](const workflows::ColumnsSet& e) {
            return rows.run(kSetColumns, {json::write(e.columns), kAuthoredOrigin, recorded, id});
          },
          [&](const workflows::OriginRecorded& e) {
            // Order in the stream matters: OriginRecorded then Renamed ends as authored, while
            // Renamed then OriginRecorded keeps the recorded origin.
            return rows.run(kSetOrigin, {json::write(e.origin), recorded, id});
          },
          [&](const workflows::Deleted&) { return rows.run(kDeleteWorkflow, {id}); },
      },
      event.data);
}

}  // namespace pelr::readmodel
