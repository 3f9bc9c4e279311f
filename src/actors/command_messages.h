#pragma once

// `CommandMessage`: the 31 requests of the command actor, the single writer of
// events and read rows. Each is a `Request<Payload>`: the payload below and the
// reply sender of its asker, whose value is the outcome, `Payload::Reply` =
// Result<value>: the success value, or the error whose message is the text
// the caller passes on unchanged (a refusal, a store failure, ...).
//
//   Result<Uuid> id = ask_command(commands, CreateMatter{.title = "...", ...});
//
// The variant's alternatives are in tag order (index 0 to 32). Which stream each
// request writes and how is in command_actor.h; "now" in the comments is the
// actor's clock when it builds the aggregate command. Events handed over whole
// (a chat turn, an extraction, a cell or section outcome) keep their senders'
// ids and times.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "actors/actor_ref.h"
#include "actors/settings_actor.h"
#include "base/result.h"
#include "base/uuid.h"
#include "domain/chat/chat_event.h"
#include "domain/documents/document_kind.h"
#include "domain/documents/extraction.h"
#include "domain/drafting/draft_event.h"
#include "domain/drafting/draft_section.h"
#include "domain/matters/jurisdiction.h"
#include "domain/settings/settings_event.h"
#include "domain/tabular/table_event.h"
#include "domain/tabular/tabular_column.h"
#include "domain/tabular/tabular_grid.h"
#include "readmodel/records.h"

namespace pelr::actors {

// 0: a new matter with a fresh id and the next matter number; reply the id.
struct CreateMatter {
  using Reply = Result<Uuid>;
  std::string title;
  std::string client;
  domain::matters::Jurisdiction governing_law = domain::matters::Jurisdiction::kIndia;
  std::vector<domain::matters::Jurisdiction> jurisdictions;
};

// 1: one ready chat event, appended at the head of "chat-" + matter id.
struct AppendChatTurn {
  using Reply = Result<void>;
  Uuid matter_id;
  domain::chat::ChatEvent event;
};

// 2: the matter's trusted folder, `path` exactly as given.
struct TrustDirectory {
  using Reply = Result<void>;
  Uuid matter_id;
  std::string path;
};

// 3: new details; the matter number never changes.
struct EditMatter {
  using Reply = Result<void>;
  Uuid matter_id;
  std::string title;
  std::string client;
  domain::matters::Jurisdiction governing_law = domain::matters::Jurisdiction::kIndia;
  std::vector<domain::matters::Jurisdiction> jurisdictions;
};

// 4
struct CloseMatter {
  using Reply = Result<void>;
  Uuid matter_id;
};

// 5
struct ReopenMatter {
  using Reply = Result<void>;
  Uuid matter_id;
};

// 6: finish deletions that stopped half-way; reply the children removed.
struct SweepOrphans {
  using Reply = Result<std::uint64_t>;
};

// 7: the matter with its documents, drafts, tables and chat thread.
struct DeleteMatter {
  using Reply = Result<void>;
  Uuid matter_id;
};

// 8: reply the new document's id.
struct AttachDocument {
  using Reply = Result<Uuid>;
  Uuid matter_id;
  std::string source_path;  // compared byte for byte with the matter's attached documents
  std::string title;
  domain::documents::DocumentKind kind = domain::documents::DocumentKind::kPdf;
  std::uint64_t size_bytes = 0;
};

// 9
struct DetachDocument {
  using Reply = Result<void>;
  Uuid document_id;
};

// 10: the extraction kept whole, its own time included.
struct RecordExtraction {
  using Reply = Result<void>;
  Uuid document_id;
  domain::documents::Extraction extraction;
};

// 11: one settings change, and the settings domain actor to tell once it is
// appended (the command actor holds no reference of its own to it).
struct ChangeSettings {
  using Reply = Result<void>;
  domain::settings::SettingsEvent change;
  SettingsActor settings;
};

// 12: the documents the matter's chat may read, in the given order, repeats kept.
struct SetChatScope {
  using Reply = Result<void>;
  Uuid matter_id;
  std::vector<Uuid> document_ids;
};

// 13: reply the new workflow.
struct CreateWorkflow {
  using Reply = Result<readmodel::Workflow>;
  std::string name;
  std::string body;
};

// 14
struct RenameWorkflow {
  using Reply = Result<void>;
  Uuid workflow_id;
  std::string name;
};

// 15
struct EditWorkflowBody {
  using Reply = Result<void>;
  Uuid workflow_id;
  std::string body;
};

// 16: the columns as received, ids included.
struct SetWorkflowColumns {
  using Reply = Result<void>;
  Uuid workflow_id;
  std::vector<domain::tabular::TabularColumn> columns;
};

// 17
struct DeleteWorkflow {
  using Reply = Result<void>;
  Uuid workflow_id;
};

// 18: reply the new table (no columns yet).
struct CreateTable {
  using Reply = Result<domain::tabular::TabularTable>;
  Uuid matter_id;
  std::string name;
};

// 19: reply the new column with its new id.
struct AddColumn {
  using Reply = Result<domain::tabular::TabularColumn>;
  Uuid table_id;
  std::string name;
  std::string prompt;
  domain::tabular::ColumnFormat format = domain::tabular::ColumnFormat::kText;
};

// 20
struct RemoveColumn {
  using Reply = Result<void>;
  Uuid table_id;
  Uuid column_id;
};

// 21: one ready cell outcome (cellStarted, cellExtracted or cellFailed),
// appended at the head of the table's stream whatever the table's state.
struct RecordCell {
  using Reply = Result<void>;
  Uuid table_id;
  domain::tabular::TableEvent event;
};

// 22: reply the new draft (no brief, no sections).
struct CreateDraft {
  using Reply = Result<readmodel::Draft>;
  Uuid matter_id;
  std::string title;
};

// 23
struct SetDraftBrief {
  using Reply = Result<void>;
  Uuid draft_id;
  std::string brief;
};

// 24: reply the new section with its new id.
struct AddSection {
  using Reply = Result<domain::drafting::DraftSection>;
  Uuid draft_id;
  std::string title;
  std::string brief;
};

// 25
struct RemoveSection {
  using Reply = Result<void>;
  Uuid draft_id;
  Uuid section_id;
};

// 26: edited_at is now.
struct EditSectionText {
  using Reply = Result<void>;
  Uuid draft_id;
  Uuid section_id;
  std::string text;
};

// 27
struct EditSection {
  using Reply = Result<void>;
  Uuid draft_id;
  Uuid section_id;
  std::string title;
  std::string brief;
};

// 28: deleted_at is now.
struct DeleteDraft {
  using Reply = Result<void>;
  Uuid draft_id;
};

// 29: one ready section outcome (sectionStarted, sectionDrafted or
// sectionFailed), appended at the head of the draft's stream whatever the
// draft's state.
struct RecordSection {
  using Reply = Result<void>;
  Uuid draft_id;
  domain::drafting::DraftEvent event;
};

// 30: ready cell outcomes of one table (as RecordCell), appended together in
// this order in one write at the head of the table's stream: all of them or,
// when the append fails, none. An empty list records nothing.
struct RecordCells {
  using Reply = Result<void>;
  Uuid table_id;
  std::vector<domain::tabular::TableEvent> events;
};

// 31: several AttachDocument, each decided as if it came alone and in this
// order (a source path earlier in the list counts as attached for a later
// one), the attached events of all of them appended in one write and their
// rows updated together; then one reply per document, in this order: its new
// id or its refusal. When the write fails, every document that got past its
// checks has the write's error and none of them is attached.
struct AttachDocuments {
  using Reply = Result<std::vector<Result<Uuid>>>;
  std::vector<AttachDocument> documents;
};

// 32: several RecordExtraction, each decided as if it came alone and in this
// order (a document named twice has the later extraction current), all their
// extracted events appended in one write and their rows updated together;
// then one reply per extraction, in this order. When the write fails, every
// extraction that passed its decision has the write's error and none is
// recorded.
struct RecordExtractions {
  using Reply = Result<std::vector<Result<void>>>;
  std::vector<RecordExtraction> extractions;
};

using CommandMessage =
    std::variant<Request<CreateMatter>, Request<AppendChatTurn>, Request<TrustDirectory>,
                 Request<EditMatter>, Request<CloseMatter>, Request<ReopenMatter>,
                 Request<SweepOrphans>, Request<DeleteMatter>, Request<AttachDocument>,
                 Request<DetachDocument>, Request<RecordExtraction>, Request<ChangeSettings>,
                 Request<SetChatScope>, Request<CreateWorkflow>, Request<RenameWorkflow>,
                 Request<EditWorkflowBody>, Request<SetWorkflowColumns>, Request<DeleteWorkflow>,
                 Request<CreateTable>, Request<AddColumn>, Request<RemoveColumn>,
                 Request<RecordCell>, Request<CreateDraft>, Request<SetDraftBrief>,
                 Request<AddSection>, Request<RemoveSection>, Request<EditSectionText>,
                 Request<EditSection>, Request<DeleteDraft>, Request<RecordSection>,
                 Request<RecordCells>, Request<AttachDocuments>, Request<RecordExtractions>>;

using CommandActor = ActorRef<CommandMessage>;

// Asks the command actor and folds the two layers of failure into one: an ask
// error (AskError) or the request's own error.
template <class Payload>
Payload::Reply ask_command(const CommandActor& commands, Payload payload) {
  Result<typename Payload::Reply> answer = ask(commands, std::move(payload));
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(*answer);
}

}  // namespace pelr::actors
