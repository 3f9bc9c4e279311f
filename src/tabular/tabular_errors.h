#pragma once

// The refusals of the table and workflow commands that no domain decision
// makes, with the texts the page shows:
//   kTableNotFound        "table not found"
//   kCouldNotBuildSheet   "could not build the spreadsheet: {writer's reason}"
//   kCouldNotWrite        "could not write {path as given}: {system's reason}"
//   kNotAFile             "`{path as given}` is not an ordinary file, so nothing
//                         was written there": a device, FIFO or socket at the
//                         export's target (or at the end of its links)
//   kWorkflowNotFound     "workflow not found"
//   kWorkflowHasNoColumns "this workflow has no columns to start a table from"

#include <string_view>

#include "base/error.h"

namespace pelr::tabular {

enum class TabularError {
  kTableNotFound,
  kCouldNotBuildSheet,
  kCouldNotWrite,
  kNotAFile,
  kWorkflowNotFound,
  kWorkflowHasNoColumns,
};

Error table_not_found();
Error could_not_build_sheet(std::string_view reason);
Error could_not_write(std::string_view path, std::string_view reason);
Error not_a_file(std::string_view path);
Error workflow_not_found();
Error workflow_has_no_columns();

}  // namespace pelr::tabular
