#pragma once

// A matter's flagged count (`flaggedCitationCount`): how many of its review
// rows read "not-found", by the rows and rule of the citation check
// (review_cells.h), kept current as its tables and documents change, and
// cheap to ask for again, as the roster does on every visit.
//
//   count_flagged_citations(pool, matter)      one matter
//   count_flagged_citations_per_matter(pool)   every matter that has tables;
//                                              a matter not in it counts 0
//   recall_flagged_citations(pool, store)      the launch's counts before the
//                                              rebuild has refilled the tables
//   read_flagged_count_memo(pool)              the launch's look at the memo
//
// A count is worked out again only when what it depends on has changed. A
// matter's inputs are its tables, each with its count of applied events (one
// number for a table's whole content, tabular_rows.h), and its documents, each
// with the event that recorded its extraction (matter_document_rows.h). Their
// listing, read from small columns and an index, is hashed into a name-based
// UUID, which keys the memo flagged_citation_counts: the same inputs hold the
// same rows, so give the same count, in this launch and after any rebuild. A
// matter without tables counts 0 without further reads. The inputs and what a
// count is worked out from are read in one read transaction, so the memo never
// pairs one state's inputs with another state's count. New counts are
// remembered at once; remembering waits for another writer at most a second
// (a rebuild's group, a command's rows), and a count not remembered is worked
// out again next time.
//
// At launch the memo is of use before the tables are rebuilt: the rows the
// last session left are the event log's fold when every table stream's number
// of events equals its row's count of applied events (each event counts itself only
// once its rows are written, so a failed or missing update leaves the count
// short for good) and each stream without a row ends with the table's
// deletion. recall_flagged_citations checks exactly that against the event
// store's stream heads, with the documents already rebuilt, and gives the
// counts when the memo holds every matter's inputs; otherwise none, and the
// caller waits for the rebuilt tables.
//
// Failures are those of the reads (the SQL layer's, the decoding's), unchanged;
// a memo that cannot be written is no failure. Blocking; thread-safe (each
// call takes a pooled connection of its own).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "store/sql_event_store.h"

namespace pelr::readmodel {

// Flagged counts by matter id (hyphenated lower-case text).
using FlaggedCounts = std::unordered_map<std::string, std::uint32_t>;

Result<std::uint32_t> count_flagged_citations(const base::sqlite::Pool& pool,
                                              const Uuid& matter_id);

Result<FlaggedCounts> count_flagged_citations_per_matter(const base::sqlite::Pool& pool);

Result<std::optional<FlaggedCounts>> recall_flagged_citations(const base::sqlite::Pool& pool,
                                                              const store::SqlEventStore& store);

// Reads the memo whole and keeps nothing of it. The memo outlives rebuilds,
// so no rebuild reaches its pages: the launch reads it after its rebuild, so
// that damage in it is met there, as damage in the rebuilt tables is
// (base/sqlite/damage_note.h), and not by a later roster.
Result<void> read_flagged_count_memo(const base::sqlite::Pool& pool);

}  // namespace pelr::readmodel
