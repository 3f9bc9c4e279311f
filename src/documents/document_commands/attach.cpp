/*
 * Turns files of a matter's folder into attach requests for the command actor, which makes the
 * actual change; this code only reads. Both ways in share one mapping from file kind to document
 * kind and one request builder, so a file attached alone and one attached in bulk are recorded
 * alike. The bulk path filters the folder listing against the documents already in the read model,
 * sends the rest in batches and gathers the replies in one outcome. Checks made before sending
 * give early answers, while the actor has the last word.
 */
#include "documents/document_commands/attach.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "documents/document_commands/document_command_errors.h"
#include "documents/document_commands/matter_folder.h"
#include "readmodel/document_queries.h"

namespace pelr::documents {

namespace {

using domain::documents::DocumentKind;

// Spreadsheets are a kind of their own in the listing yet have no document kind here, so they end
// up with the unknown files as nullopt. Callers take nullopt as "cannot be attached": a single
// attach fails on it, a bulk attach counts it as skipped.
std::optional<DocumentKind> document_kind_of(FileKind kind) {
  switch (kind) {
    case FileKind::kPdf:
      return DocumentKind::kPdf;
    case FileKind::kDocx:
      return DocumentKind::kDocx;
    case FileKind::kXlsx:
    case FileKind::kOther:
      break;
  }
  return std::nullopt;
}

// A data room's files go to the actor this many at a time: each ask is one
// durable write instead of one per file, and other changes still get their
// turn between two asks.
constexpr std::size_t kAttachBatch = 256;

// The listed name becomes the source path unchanged, which is what lets a later bulk run recognise
// the file by comparing names.
actors::AttachDocument attach_request(const Uuid& matter_id, const FileEntry& entry,
                                      DocumentKind kind) {
  return {.matter_id = matter_id,
          .source_path = entry.name,
          .title = entry.name,
          .kind = kind,
          .size_bytes = entry.size_bytes};
}

// Asks the actor to attach `batch` and counts each document's outcome.
void attach_batch(const actors::CommandActor& commands, std::vector<actors::AttachDocument> batch,
                  AttachAllOutcome& outcome) {
  // The names are copied first because the batch is moved into the message, and a failure must
  // still be told by file name afterwards.
  std::vector<std::string> names;
  names.reserve(batch.size());
  for (const actors::AttachDocument& request : batch) names.push_back(request.source_path);
  Result<std::vector<Result<Uuid>>> replies =
      actors::ask_command(commands, actors::AttachDocuments{std::move(batch)});
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Replies are matched to files by position. When the ask itself failed there is no reply for
    // any file, so each name of the batch is listed as failed with that one error.
    const Result<Uuid>* reply = replies && i < replies->size() ? &(*replies)[i] : nullptr;
    if (reply != nullptr && *reply) {
      ++outcome.attached;
    } else {
      outcome.failed.push_back(
          {names[i], (reply != nullptr ? reply->error() : replies.error()).message()});
    }
  }
}

}  // namespace

Result<Uuid> attach_document(const base::sqlite::Pool& read_pool,
                             const actors::CommandActor& commands, const Uuid& matter_id,
                             std::string_view source_path) {
  // A data room's folder holds tens of thousands of files: only this one's
  // metadata is read.
  Result<std::optional<FileEntry>> entry = find_in_matter_folder(read_pool, matter_id, source_path);
  if (!entry) return fail(std::move(entry.error()));
  if (!*entry) return fail(not_in_folder(source_path));
  std::optional<DocumentKind> kind = document_kind_of((*entry)->kind);
  if (!kind) return fail(not_attachable());
  return actors::ask_command(commands, attach_request(matter_id, **entry, *kind));
}

Result<AttachAllOutcome> attach_all_documents(const base::sqlite::Pool& read_pool,
                                              const actors::CommandActor& commands,
                                              const Uuid& matter_id) {
  Result<std::vector<FileEntry>> entries = list_matter_folder(read_pool, matter_id);
  if (!entries) return fail(std::move(entries.error()));
  Result<std::vector<readmodel::Document>> documents =
      readmodel::list_documents_by_matter(read_pool, matter_id);
  if (!documents) return fail(std::move(documents.error()));
  // Read once, before anything is sent. A file attached by another call after this point is not
  // skipped: it is sent and comes back as the actor's refusal, under failed.
  std::set<std::string, std::less<>> attached_paths;
  for (const readmodel::Document& document : *documents) {
    attached_paths.insert(document.source_path);
  }

  AttachAllOutcome outcome;
  std::vector<actors::AttachDocument> batch;
  for (const FileEntry& entry : *entries) {
    std::optional<DocumentKind> kind = document_kind_of(entry.kind);
    if (!kind || attached_paths.contains(entry.name)) {
      ++outcome.skipped;
      continue;
    }
    batch.push_back(attach_request(matter_id, entry, *kind));
    // The exchange leaves an empty vector to refill, so 600 attachable files go out as 256, 256
    // and, after the loop, 88.
    if (batch.size() == kAttachBatch) attach_batch(commands, std::exchange(batch, {}), outcome);
  }
  if (!batch.empty()) attach_batch(commands, std::move(batch), outcome);
  return outcome;
}

Result<void> detach_document(const actors::CommandActor& commands, const Uuid& document_id) {
  return actors::ask_command(commands, actors::DetachDocument{.document_id = document_id});
}

}  // namespace pelr::documents
