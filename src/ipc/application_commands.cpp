#include "ipc/application_commands.h"

#include "ipc/document_commands.h"
#include "ipc/matter_commands.h"
#include "ipc/table_commands.h"

namespace pelr::ipc {

CommandTable application_commands() {
  CommandTable table;
  define_document_commands(table);
  define_matter_commands(table);
  define_table_commands(table);
  return table;
}

}  // namespace pelr::ipc
