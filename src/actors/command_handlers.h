#pragma once

// The command actor's request handlers, one overload of handle() per request,
// and the executions that several requests share. Each runs to its end on the
// command actor's thread and returns the request's outcome; the family files
// (matter_commands.cpp, matter_deletion.cpp, document_commands.cpp,
// chat_commands.cpp, settings_change.cpp, workflow_commands.cpp,
// table_commands.cpp, draft_commands.cpp) hold them.

#include <cstdint>

#include "actors/command_actor.h"
#include "actors/command_messages.h"
#include "domain/chat/chat_event.h"
#include "domain/drafting/draft_decisions.h"
#include "domain/matters/matter_decisions.h"
#include "domain/tabular/table_decisions.h"
#include "domain/workflows/workflow_decisions.h"

namespace pelr::actors {

Result<Uuid> handle(const CommandActorState& state, CreateMatter request);
Result<void> handle(const CommandActorState& state, TrustDirectory request);
Result<void> handle(const CommandActorState& state, EditMatter request);
Result<void> handle(const CommandActorState& state, CloseMatter request);
Result<void> handle(const CommandActorState& state, ReopenMatter request);
Result<std::uint64_t> handle(const CommandActorState& state, SweepOrphans request);
Result<void> handle(const CommandActorState& state, DeleteMatter request);
Result<Uuid> handle(const CommandActorState& state, AttachDocument request);
Result<std::vector<Result<Uuid>>> handle(const CommandActorState& state, AttachDocuments request);
Result<void> handle(const CommandActorState& state, DetachDocument request);
Result<void> handle(const CommandActorState& state, RecordExtraction request);
Result<std::vector<Result<void>>> handle(const CommandActorState& state, RecordExtractions request);
Result<void> handle(const CommandActorState& state, AppendChatTurn request);
Result<void> handle(const CommandActorState& state, SetChatScope request);
Result<void> handle(const CommandActorState& state, ChangeSettings request);
Result<readmodel::Workflow> handle(const CommandActorState& state, CreateWorkflow request);
Result<void> handle(const CommandActorState& state, RenameWorkflow request);
Result<void> handle(const CommandActorState& state, EditWorkflowBody request);
Result<void> handle(const CommandActorState& state, SetWorkflowColumns request);
Result<void> handle(const CommandActorState& state, DeleteWorkflow request);
Result<domain::tabular::TabularTable> handle(const CommandActorState& state, CreateTable request);
Result<domain::tabular::TabularColumn> handle(const CommandActorState& state, AddColumn request);
Result<void> handle(const CommandActorState& state, RemoveColumn request);
Result<void> handle(const CommandActorState& state, RecordCell request);
Result<void> handle(const CommandActorState& state, RecordCells request);
Result<readmodel::Draft> handle(const CommandActorState& state, CreateDraft request);
Result<void> handle(const CommandActorState& state, SetDraftBrief request);
Result<domain::drafting::DraftSection> handle(const CommandActorState& state, AddSection request);
Result<void> handle(const CommandActorState& state, RemoveSection request);
Result<void> handle(const CommandActorState& state, EditSectionText request);
Result<void> handle(const CommandActorState& state, EditSection request);
Result<void> handle(const CommandActorState& state, DeleteDraft request);
Result<void> handle(const CommandActorState& state, RecordSection request);

// The aggregate shape on "matter-" + id, the `matters` row as its update.
Result<void> execute_matter_command(const CommandActorState& state, const Uuid& matter_id,
                                    const domain::matters::MatterCommand& command);

// Detaches the document, stamping detached_at with now. Despite the general
// name, Detach is the only document command it runs.
Result<void> execute_document_command(const CommandActorState& state, const Uuid& document_id);

// The head shape on "chat-" + matter id, `chat_messages` as its update.
Result<void> execute_chat_command(const CommandActorState& state, const Uuid& matter_id,
                                  domain::chat::ChatEvent event);

// The aggregate shapes of drafts, tables and workflows; no event is success.
Result<void> execute_draft_command(const CommandActorState& state, const Uuid& draft_id,
                                   const domain::drafting::DraftCommand& command);
Result<void> execute_table_command(const CommandActorState& state, const Uuid& table_id,
                                   const domain::tabular::TableCommand& command);
Result<void> execute_workflow_command(const CommandActorState& state, std::string_view stream_id,
                                      const Uuid& workflow_id,
                                      const domain::workflows::WorkflowCommand& command);

}  // namespace pelr::actors
