#include "ipc/application_commands.h"

#include "ipc/chat_commands.h"
#include "ipc/connector_commands.h"
#include "ipc/document_commands.h"
#include "ipc/draft_commands.h"
#include "ipc/matter_commands.h"
#include "ipc/routing_commands.h"
#include "ipc/settings_commands.h"
#include "ipc/table_commands.h"

namespace pelr::ipc {

CommandTable application_commands() {
  CommandTable table;
  define_chat_commands(table);
  define_connector_commands(table);
  define_document_commands(table);
  define_draft_commands(table);
  define_matter_commands(table);
  define_routing_commands(table);
  define_settings_commands(table);
  define_table_commands(table);
  return table;
}

}  // namespace pelr::ipc
