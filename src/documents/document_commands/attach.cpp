#include "documents/document_commands/attach.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents/document_commands/document_command_errors.h"
#include "documents/document_commands/matter_folder.h"
#include "readmodel/document_queries.h"

namespace pelr::documents {

namespace {

using domain::documents::DocumentKind;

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

Result<Uuid> ask_attach(const actors::CommandActor& commands, const Uuid& matter_id,
                        const FileEntry& entry, DocumentKind kind) {
  return actors::ask_command(commands, actors::AttachDocument{.matter_id = matter_id,
                                                              .source_path = entry.name,
                                                              .title = entry.name,
                                                              .kind = kind,
                                                              .size_bytes = entry.size_bytes});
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
  return ask_attach(commands, matter_id, **entry, *kind);
}

Result<AttachAllOutcome> attach_all_documents(const base::sqlite::Pool& read_pool,
                                              const actors::CommandActor& commands,
                                              const Uuid& matter_id) {
  Result<std::vector<FileEntry>> entries = list_matter_folder(read_pool, matter_id);
  if (!entries) return fail(std::move(entries.error()));
  Result<std::vector<readmodel::Document>> documents =
      readmodel::list_documents_by_matter(read_pool, matter_id);
  if (!documents) return fail(std::move(documents.error()));
  std::set<std::string, std::less<>> attached_paths;
  for (const readmodel::Document& document : *documents) {
    attached_paths.insert(document.source_path);
  }

  AttachAllOutcome outcome;
  for (const FileEntry& entry : *entries) {
    std::optional<DocumentKind> kind = document_kind_of(entry.kind);
    if (!kind || attached_paths.contains(entry.name)) {
      ++outcome.skipped;
      continue;
    }
    Result<Uuid> attached = ask_attach(commands, matter_id, entry, *kind);
    if (attached) {
      ++outcome.attached;
    } else {
      outcome.failed.push_back({entry.name, attached.error().message()});
    }
  }
  return outcome;
}

Result<void> detach_document(const actors::CommandActor& commands, const Uuid& document_id) {
  return actors::ask_command(commands, actors::DetachDocument{.document_id = document_id});
}

}  // namespace pelr::documents
