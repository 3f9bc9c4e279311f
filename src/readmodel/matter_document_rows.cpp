/*
 * Turns stored matter and document events into SQL writes on the matters and documents tables
 * through a RowWriter. The two functions that take one event visit its variant and run one fixed
 * statement, with the values bound in placeholder order. The batch function makes two passes over
 * its events: the first only plans, pairing extractions with attachments, and the second writes in
 * event order, handing whatever was not paired to the function for one event. Both routes insert
 * documents through the same helper, so they refuse the same sizes with the same error.
 */
#include "readmodel/matter_document_rows.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "domain/overloaded.h"
#include "readmodel/errors.h"

namespace pelr::readmodel {

namespace {

namespace matters = domain::matters;
namespace documents = domain::documents;

// REPLACE removes a row with the same key before it inserts, so a column left out of this list,
// such as trusted_root, falls back to its default instead of keeping its old value.
constexpr std::string_view kInsertMatter =
    "INSERT OR REPLACE INTO matters\n"
    "                 (id, matter_number, title, client, governing_law, jurisdictions,\n"
    "                  status, opened_on, last_activity)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kSetTrustedRoot = "UPDATE matters SET trusted_root = ? WHERE id = ?";
constexpr std::string_view kSetStatus = "UPDATE matters SET status = ? WHERE id = ?";
// Number, status, opening date and trusted root are left out, so an edit of a closed matter does
// not reopen it.
constexpr std::string_view kEditDetails =
    "UPDATE matters\n"
    "                 SET title = ?, client = ?, governing_law = ?, jurisdictions = ?,\n"
    "                     last_activity = ?\n"
    "                 WHERE id = ?";
constexpr std::string_view kDeleteMatter = "DELETE FROM matters WHERE id = ?";

constexpr std::string_view kInsertDocument =
    "INSERT OR REPLACE INTO documents\n"
    "                 (id, matter_id, title, kind, source_path, size_bytes, attached_at,\n"
    "                  extraction_event, extraction_json)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kDeleteDocument = "DELETE FROM documents WHERE id = ?";
constexpr std::string_view kSetExtraction =
    "UPDATE documents SET extraction_event = ?, extraction_json = ? WHERE id = ?";

Result<void> set_status(RowWriter& rows, const std::string& id, matters::MatterStatus status) {
  return rows.run(kSetStatus, {json::write(status), id});
}

// The size is unsigned but is bound as a signed 64-bit integer: 9223372036854775807 still fits,
// one more does not. The planning pass of apply_document_events asks the same question, so it
// stops at the very attachment that the insert will refuse.
bool size_fits(const documents::Attached& e) {
  return e.size_bytes <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// The row of an attachment, with its extraction: the event that recorded it
// and its JSON, or NULL twice for none yet.
Result<void> insert_document(RowWriter& rows, const documents::Attached& e,
                             SqlValue extraction_event, SqlValue extraction_json) {
  // This must come before the cast below, which would turn a size of 9223372036854775808 into a
  // negative number.
  if (!size_fits(e)) return fail(integer_conversion_error());
  return rows.run(kInsertDocument,
                  {e.document_id.to_string(), e.matter_id.to_string(), e.title, json::write(e.kind),
                   e.source_path, static_cast<std::int64_t>(e.size_bytes),
                   e.attached_at.to_rfc3339_offset(), extraction_event, extraction_json});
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
            // The id is bound last because the WHERE clause holds the last placeholder.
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
          [&](const documents::Attached& e) { return insert_document(rows, e, nullptr, nullptr); },
          [&](const documents::Detached& e) {
            return rows.run(kDeleteDocument, {e.document_id.to_string()});
          },
          [&](const documents::Extracted& e) {
            // The first value is the id of the stored event, not a field of its data; the batch
            // insert binds the same id, so both routes leave equal rows.
            return rows.run(kSetExtraction,
                            {event.id.to_string(), documents::serialize_extraction(e.extraction),
                             e.document_id.to_string()});
          },
      },
      event.data);
}

Result<void> apply_document_events(
    RowWriter& rows, std::span<const store::StoredEvent<documents::DocumentEvent>> events) {
  // An update of a row is a read of it, a delete and an insert; an extraction
  // carries the document's whole text, so writing it with the row it follows
  // saves the second write of the largest rows of the read model. The insert
  // stays where the attachment is, so rows keep their order.
  // The extraction event folded into each attachment, by its place in `events`.
  std::vector<const store::StoredEvent<documents::DocumentEvent>*> extraction_of(events.size());
  // Marks the extractions whose text moves into an insert; the writing pass skips them, or the
  // update would run after all.
  std::vector<bool> folded(events.size());
  // Documents attached in `events` and, since, only extracted: their attachment.
  std::map<Uuid, std::size_t> attachment;
  // An attachment that is refused ends the stream: nothing after it is folded.
  bool refused = false;
  // The planning pass writes nothing. For attached A, extracted A, extracted A at places 0, 1 and
  // 2, it leaves extraction_of[0] pointing at event 2 and marks 1 and 2 as folded, so one insert
  // replaces three statements.
  for (std::size_t i = 0; i < events.size() && !refused; ++i) {
    std::visit(domain::overloaded{
                   [&](const documents::Attached& e) {
                     // Without this stop, an extraction after the refused event could be folded
                     // into an earlier attachment and be written although the stream fails before
                     // it.
                     refused = !size_fits(e);
                     // A second attachment of the same document takes over the entry, so later
                     // extractions go to the newer insert and the older one keeps what it had.
                     attachment[e.document_id] = i;
                   },
                   [&](const documents::Detached& e) { attachment.erase(e.document_id); },
                   [&](const documents::Extracted& e) {
                     auto found = attachment.find(e.document_id);
                     // With no open attachment the extraction stays unfolded and runs as an
                     // ordinary update in the second pass.
                     if (found == attachment.end()) return;
                     // A later extraction overwrites an earlier one here, yet both stay marked as
                     // folded, since the last update would have won anyway. The pointer refers
                     // into the caller's span and is used only during this call.
                     extraction_of[found->second] = &events[i];
                     folded[i] = true;
                   },
               },
               events[i].data);
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (folded[i]) continue;
    Result<void> done;
    if (const store::StoredEvent<documents::DocumentEvent>* extracted = extraction_of[i]) {
      // Neither std::get can throw: the planning pass fills extraction_of only at the place of an
      // attachment, and only with the address of an extraction.
      done = insert_document(rows, std::get<documents::Attached>(events[i].data),
                             extracted->id.to_string(),
                             documents::serialize_extraction(
                                 std::get<documents::Extracted>(extracted->data).extraction));
    } else {
      // A refused attachment also comes through here, with no extraction folded into it, and its
      // size error ends the loop below.
      done = apply_document_event(rows, events[i]);
    }
    if (!done) return done;
  }
  return {};
}

}  // namespace pelr::readmodel
