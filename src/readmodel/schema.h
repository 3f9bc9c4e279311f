#pragma once

// The read-model database: eleven tables in six groups, each group made ready,
// upgraded and emptied as a whole. Every row is derived from the event log, so
// the database keeps no schema version: a group whose tables lack one of their
// newest columns is dropped and created again, and the rebuild that runs at
// every launch refills it.
//
//   group       tables (create, probe and drop order)                     delete order
//   kMatters    matters                                                    matters
//   kChat       chat_messages                                              chat_messages
//   kDocuments  documents                                                  documents
//   kWorkflows  workflows                                                  workflows
//   kTabular    tabular_tables, tabular_columns, tabular_cells,           cells, rows,
//               tabular_rows                                               columns, tables
//   kDrafts     drafts, draft_sections, draft_section_content             content, sections,
//                                                                          drafts
//
// One more table stands outside the groups, a memo that no rebuild empties:
// flagged_citation_counts (matter_id, inputs, flagged), each matter's flagged
// count for the inputs named (flagged_citations.h). Its rows hold whatever
// the read tables become, so it is made ready like a group (created, probed,
// made anew when stale) but never emptied.
//
// No foreign keys, triggers or views. Besides the primary keys, one index per
// read by a parent id or a key, so a data room of thousands of rows is read
// by search rather than by scan:
//
//   matters_by_number          matters (matter_number)
//   chat_messages_by_matter    chat_messages (matter_id, seq)
//   documents_by_matter        documents (matter_id, attached_at, id,
//                              extraction_event)
//   documents_by_source        documents (matter_id, source_path)
//   tabular_tables_by_matter   tabular_tables (matter_id, updated_at)
//   drafts_by_matter           drafts (matter_id, updated_at)
//
// Columns, cells, grid rows, sections and section contents are read by the
// leading column of their primary key.
// Identifiers are stored as 36-character lower-case UUID text, instants as
// RFC 3339 UTC text with "+00:00", value-set columns as the JSON string of the
// value's name (quotes included), lists and records as compact JSON.
//
// Each operation runs on the connection it is given, statement by statement,
// and stops at the first failure, returning the SQL layer's error. Callers:
// start-up prepares every group (prepare_read_tables) before any actor runs;
// the rebuild prepares and empties every group again. Use the connection from
// one thread.

#include <array>
#include <span>
#include <string_view>

#include "base/result.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/pool.h"

namespace pelr::readmodel {

enum class TableGroup { kMatters, kChat, kDocuments, kWorkflows, kTabular, kDrafts };

// In the order start-up prepares the groups and the rebuild resets them.
inline constexpr std::array<TableGroup, 6> kTableGroups = {
    TableGroup::kMatters,   TableGroup::kChat,    TableGroup::kDocuments,
    TableGroup::kWorkflows, TableGroup::kTabular, TableGroup::kDrafts};

// The group's tables in their create order.
std::span<const std::string_view> table_names(TableGroup group);

// Runs the group's CREATE TABLE IF NOT EXISTS statements in table order, then
// its CREATE INDEX IF NOT EXISTS statements. A table that exists is left as it
// is, whatever its layout.
Result<void> create_read_table_group(base::sqlite::Connection& db, TableGroup group);

// Makes the group ready: creates missing tables, then runs the group's probes
// (one SELECT of its newest columns per table, LIMIT 1), then makes its missing
// indexes. When every probe runs and every index is made, existing rows stay.
// The first probe that cannot run, whatever the reason, stops the probing, and
// an index that cannot be made (a column an older layout lacks) counts as such
// a probe: its error is dropped, and every table of the group is dropped and
// created again with its indexes, empty. Only a create or drop that fails is an
// error.
Result<void> prepare_read_table_group(base::sqlite::Connection& db, TableGroup group);

// Deletes every row of the group's tables in the delete order. The rebuild
// runs it inside its transaction, so that a group loses all of its rows or,
// on failure, none.
Result<void> delete_read_table_rows(base::sqlite::Connection& db, TableGroup group);

// Prepares the six groups in order on one connection of `pool`, then the
// memo of the flagged counts, stopping at the first that fails.
Result<void> prepare_read_tables(const base::sqlite::Pool& pool);

}  // namespace pelr::readmodel
