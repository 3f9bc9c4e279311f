#pragma once

// The store's two tables and their indexes, named after the store:
//
//   "{name}_streams"  one head row per stream: id, last_version, last_updated_utc
//   "{name}_events"   one row per event: id, correlation_id, causation_id,
//                     stream_id, version, name, data, metadata, created_utc,
//                     UNIQUE(stream_id, version)
//   indexes "{name}_events_correlation_id", "{name}_events_causation_id", and
//   the one that serves listings by id prefix: on SQLite
//   "{name}_streams_id_nocase" (id COLLATE NOCASE), on PostgreSQL
//   "{name}_streams_id_prefix" (id text_pattern_ops)
//
// Every statement says IF NOT EXISTS, so creating the schema of an existing
// store changes nothing. The stream-head table stays a rowid table: listings
// come back in the order in which streams received their first event.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/dialect.h"
#include "store/sql_connection.h"

namespace pelr::store {

// The schema statements for `dialect` with the store name put in, in the order
// they run: the common text, then the text of `dialect`. Each text
// is split at every ";" and the trimmed, non-empty pieces kept; a statement
// keeps the comment lines that precede it. Pure.
std::vector<std::string> schema_statements(SqlDialect dialect, std::string_view store_name);

// Runs the schema statements in one transaction on one connection of `pool`.
// Any failure is kDatabase and rolls back, so a partly created schema is never
// committed. Call from any thread.
Result<void> create_event_store_schema(const SqlPool& pool, SqlDialect dialect,
                                       std::string_view store_name);

}  // namespace pelr::store
