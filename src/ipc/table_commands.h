#pragma once

// The comparison-table family: creating tables and columns, reading grids,
// running, exporting and the review rows (tabular/table_command_bodies.h);
// and the workflows (playbooks) with their exchange of column sets with
// tables (tabular/workflow_command_bodies.h).

#include "ipc/command_table.h"

namespace pelr::ipc {

void define_table_commands(CommandTable& table);

}  // namespace pelr::ipc
