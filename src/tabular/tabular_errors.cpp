/*
 * Builds the errors of the table and workflow commands, pairing each TabularError code with the
 * text the page shows. Callers wrap the returned Error in fail, so the wording is kept in one
 * place.
 */
#include "tabular/tabular_errors.h"

#include <string>

#include "base/input_excerpt.h"

namespace pelr::tabular {

Error table_not_found() {
  return Error(TabularError::kTableNotFound, "table not found");
}

// The reason is copied into the message, so the view need only last for the call.
Error could_not_build_sheet(std::string_view reason) {
  return Error(TabularError::kCouldNotBuildSheet,
               "could not build the spreadsheet: " + std::string(reason));
}

// The path comes from the caller, so it passes through input_excerpt before it joins the message;
// the reason is added in full.
Error could_not_write(std::string_view path, std::string_view reason) {
  return Error(TabularError::kCouldNotWrite,
               "could not write " + base::input_excerpt(path) + ": " + std::string(reason));
}

Error not_a_file(std::string_view path) {
  return Error(
      TabularError::kNotAFile,
      "`" + base::input_excerpt(path) + "` is not an ordinary file, so nothing was written there");
}

Error workflow_not_found() {
  return Error(TabularError::kWorkflowNotFound, "workflow not found");
}

Error workflow_has_no_columns() {
  return Error(TabularError::kWorkflowHasNoColumns,
               "this workflow has no columns to start a table from");
}

}  // namespace pelr::tabular
