/*
 * Adapts the document commands to the dispatcher's uniform signature of arguments and application
 * state in, text or error out. A body parses its arguments, passes the parts of the state that its
 * command needs, and wraps the result: as JSON for a value, as null for a command without one. The
 * document list and the file bytes are already text and skip that wrapping. Two constant tables at
 * the end pair the bodies with their command names and are handed out as spans.
 */
#include "documents/document_commands/document_command_bodies.h"

#include <array>
#include <utility>
#include <vector>

#include "documents/document_commands/attach.h"
#include "documents/document_commands/document_json.h"
#include "documents/document_commands/document_queries.h"
#include "documents/document_commands/extract_command.h"
#include "documents/ocr/ocr_command.h"
#include "host/byte_array_json.h"
#include "host/runtime.h"

namespace pelr::documents {

namespace {

// The matter id is parsed before the path, so a call with both wrong reports the matter id.
Result<std::string> attach_document_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  auto source_path = args.required<std::string>("sourcePath");
  if (!source_path) return fail(std::move(source_path.error()));
  return host::as_json(attach_document(state.read_pool, state.commands, *matter_id, *source_path));
}

// Files that could not be attached are part of a successful answer; an error comes back only when
// the folder or the matter's documents could not be listed.
Result<std::string> attach_all_documents_body(const json::Arguments& args,
                                              const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  return host::as_json(attach_all_documents(state.read_pool, state.commands, *matter_id));
}

// The command yields no value, so success is answered as null and only a failure carries text.
Result<std::string> detach_document_body(const json::Arguments& args, const host::AppState& state) {
  auto document_id = args.required<Uuid>("documentId");
  if (!document_id) return fail(std::move(document_id.error()));
  return host::as_null(detach_document(state.commands, *document_id));
}

// Parsing runs on the shared pool while this worker thread waits for it. A file that is too large
// or cannot be parsed still answers null if the outcome was recorded, since that outcome is stored
// with the document.
Result<std::string> extract_document_body(const json::Arguments& args,
                                          const host::AppState& state) {
  auto document_id = args.required<Uuid>("documentId");
  if (!document_id) return fail(std::move(document_id.error()));
  return host::as_null(extract_document(state.read_pool, *state.extraction_recorder,
                                        host::shared_task_pool(), *document_id));
}

// Takes the whole application state, unlike its neighbours, which pass on single parts of it.
Result<std::string> ocr_document_body(const json::Arguments& args, const host::AppState& state) {
  auto document_id = args.required<Uuid>("documentId");
  if (!document_id) return fail(std::move(document_id.error()));
  return host::as_null(ocr::ocr_document(state, *document_id));
}

// The id is parsed before the cache is asked, so a malformed id never becomes part of a key.
Result<std::string> list_documents_body(const json::Arguments& args, const host::AppState& state) {
  auto matter_id = args.required<Uuid>("matterId");
  if (!matter_id) return fail(std::move(matter_id.error()));
  const std::string matter = matter_id->to_string();
  // The matter's id text serves twice: in the key, to keep the lists of two matters apart, and in
  // the group that names what the answer was read from. Both must name the same matter as the
  // query, or a list could be kept under the wrong one. The lambda borrows this call's locals and
  // is valid only while the call runs.
  return state.read_cache->answer(state.read_pool, "list_documents " + matter,
                                  {readmodel::ReadFrom::group("documents", matter)},
                                  [&] { return list_documents_json(state.read_pool, *matter_id); });
}

Result<std::string> get_document_body(const json::Arguments& args, const host::AppState& state) {
  auto document_id = args.required<Uuid>("documentId");
  if (!document_id) return fail(std::move(document_id.error()));
  return host::as_json(get_document(state.read_pool, *document_id));
}

// The file's content is returned as it was read, which is why this body belongs in the bytes table
// and not among those that answer JSON.
Result<std::string> read_document_bytes_body(const json::Arguments& args,
                                             const host::AppState& state) {
  auto document_id = args.required<Uuid>("documentId");
  if (!document_id) return fail(std::move(document_id.error()));
  return read_document_bytes(state.read_pool, *document_id);
}

// A new command that answers JSON needs its entry here; a body left out of the table is not
// reachable through the span below.
constexpr std::array kDocumentBodies{
    host::NamedCommand{"attach_document", attach_document_body},
    host::NamedCommand{"attach_all_documents", attach_all_documents_body},
    host::NamedCommand{"detach_document", detach_document_body},
    host::NamedCommand{"extract_document", extract_document_body},
    host::NamedCommand{"ocr_document", ocr_document_body},
    host::NamedCommand{"list_documents", list_documents_body},
    host::NamedCommand{"get_document", get_document_body},
};

constexpr std::array kBytesBodies{
    host::NamedBytesCommand{"read_document_bytes", read_document_bytes_body},
};

}  // namespace

// The span points into a constant array with static storage, so it may be kept for as long as the
// program runs.
std::span<const host::NamedCommand> document_command_bodies() {
  return kDocumentBodies;
}

std::span<const host::NamedBytesCommand> document_bytes_bodies() {
  return kBytesBodies;
}

}  // namespace pelr::documents
