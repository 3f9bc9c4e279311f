#include "ipc/command_names.h"

namespace pelr::ipc {

namespace {

constexpr std::array<std::string_view, kCommandCount> kNames = {
    "list_matters",
    "get_matter",
    "create_matter",
    "edit_matter",
    "reopen_matter",
    "get_system_status",
    "check_update_fallback",
    "list_model_roles",
    "propose_routing",
    "reveal_logs",
    "list_activity",
    "close_matter",
    "delete_matter",
    "attach_document",
    "attach_all_documents",
    "detach_document",
    "extract_document",
    "ocr_document",
    "list_documents",
    "get_document",
    "read_document_bytes",
    "locate_quote_in_runs",
    "find_in_runs",
    "trust_matter_directory",
    "list_matter_files",
    "list_review_rows",
    "get_chat_thread",
    "send_chat_message",
    "get_chat_scope",
    "set_chat_scope",
    "get_deployment_settings",
    "set_model_tier",
    "set_provider_selection",
    "set_role_selection",
    "list_connectors",
    "add_connector",
    "remove_connector",
    "set_connector_enabled",
    "set_connector_token",
    "delete_connector_token",
    "list_connector_tools",
    "set_corpus_mode",
    "list_provider_key_states",
    "list_provider_models",
    "set_provider_key",
    "delete_provider_key",
    "create_workflow",
    "rename_workflow",
    "edit_workflow_body",
    "set_workflow_columns",
    "save_table_as_workflow",
    "start_table_from_workflow",
    "delete_workflow",
    "list_workflows",
    "get_workflow",
    "run_table",
    "create_table",
    "add_column",
    "remove_column",
    "list_tables",
    "get_grid",
    "export_table",
    "run_draft",
    "create_draft",
    "set_draft_brief",
    "add_section",
    "remove_section",
    "edit_section",
    "edit_section_text",
    "delete_draft",
    "list_drafts",
    "get_draft_view",
    "render_draft",
    "export_draft",
};

}  // namespace

const std::array<std::string_view, kCommandCount>& command_names() {
  return kNames;
}

std::optional<std::size_t> find_command(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // string_view equality compares the lengths before any byte.
    if (kNames[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace pelr::ipc
