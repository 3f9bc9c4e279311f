#pragma once

// The JSON of a workflow (a playbook) as the workflow commands answer it:
//   {"id","name","body","columns","origin","createdAt","updatedAt"}
// all seven always written; "columns" the column objects of
// tabular_column.h in stored order ([] for a prompt-only workflow), "origin"
// as playbook_origin.h writes it, times RFC 3339 UTC.
//
// Pure; any thread.

#include "base/json/record.h"
#include "readmodel/records.h"

template <>
struct pelr::json::Codec<pelr::readmodel::Workflow> {
  static const Record<pelr::readmodel::Workflow>& shape();
};
