/*
 * Gathers the command bodies of the feature families into one table, and the early bodies into a
 * separate flat list. The table stops the program on a name defined twice, so no two families may
 * share one.
 */
#include "ipc/application_commands.h"

#include "chat/chat_command_bodies.h"
#include "connectors/connector_command_bodies.h"
#include "documents/matters/matter_command_bodies.h"
#include "drafting/draft_command_bodies.h"
#include "host/routing_commands.h"
#include "ipc/document_commands.h"
#include "settings/settings_command_bodies.h"
#include "tabular/table_command_bodies.h"
#include "tabular/workflow_command_bodies.h"

namespace pelr::ipc {

CommandTable application_commands() {
  CommandTable table;
  table.define_all(chat::chat_command_bodies());
  table.define_all(connectors::connector_command_bodies());
  // This family fills its slots itself instead of returning one list for define_all.
  define_document_commands(table);
  table.define_all(drafting::draft_command_bodies());
  table.define_all(documents::matter_command_bodies());
  table.define_all(host::routing_command_bodies());
  table.define_all(settings::settings_command_bodies());
  table.define_all(tabular::table_command_bodies());
  table.define_all(tabular::workflow_command_bodies());
  return table;
}

std::vector<host::EarlyCommand> early_application_commands() {
  std::vector<host::EarlyCommand> commands;
  // Both calls must return the same type for the braced list to compile; its elements are const,
  // so the commands are copied out.
  for (const auto& family :
       {documents::early_matter_command_bodies(), settings::early_settings_command_bodies()}) {
    commands.insert(commands.end(), family.begin(), family.end());
  }
  return commands;
}

}  // namespace pelr::ipc
