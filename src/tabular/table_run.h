#pragma once

// `run_table`: fills every cell of a comparison table, one model call per
// row document answering all of its columns.
//
// Row documents are the matter's documents whose extraction outcome is text
// or ocr (a read scan; not an unread scan, not a failure), in attachment
// order. In order:
//   1. the grid ("table not found"); no columns: done, nothing recorded;
//   2. the row documents; none: done, nothing recorded, no model resolved;
//   3. the extraction job's provider, model and client (build_job_client);
//      a failure ends the call with its text before any cell is touched;
//   4. every cell, row by row and column by column, recorded as started
//      through the command actor in one write, then a "table-cell-started"
//      for each; a failed write ends the call with its text before any model
//      call, and no cell is marked;
//   5. the calls, at most 4 in flight, each building its prompt, calling the
//      model and parsing the reply (extraction_prompt.h); a failed call fails
//      every column of its document with the call's error text;
//   6. once every call has ended, the outcomes recorded in row order, then
//      column order, in one write; then a "table-cell-done" or
//      "table-cell-failed" for each whether or not the write succeeded (a
//      failed write is logged at ERROR for each outcome and the run ends as
//      usual).
// Two writes per run rather than one per cell: each write is a durable
// commit, and a grid of thousands of cells would otherwise spend longer
// committing than calling the model.
// A call that ends abnormally (an exception) leaves its row's cells started.
// Nothing stops two runs of one table at once; each cell shows the last
// record applied.
//
// Blocks the calling thread until the whole run is over; spawns its own
// worker threads for the calls. Any thread.

#include "base/result.h"
#include "base/uuid.h"
#include "host/app_state.h"

namespace pelr::tabular {

// The most calls one run has in flight; every run has its own allowance.
inline constexpr std::size_t kExtractionCallLimit = 4;

Result<void> run_table(const host::AppState& state, const Uuid& table_id);

}  // namespace pelr::tabular
