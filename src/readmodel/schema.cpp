/*
 * Holds the SQL of the read tables as fixed lists, one set per group, and runs those lists to
 * create, check, rebuild or empty a group. statements() picks the set, run_each() executes a list
 * in order, and probe_runs() tells whether a table has the columns the code expects. Start-up goes
 * through prepare_read_tables(), which takes each group through create, probe and index, with drop
 * and create again when a step shows an old layout. The memo table follows the same path with its
 * own statements.
 */
#include "readmodel/schema.h"

#include <algorithm>
#include <vector>

namespace pelr::readmodel {

namespace {

// The statements of one group, each list in the order it runs.
struct GroupStatements {
  // The lists are matched by position: the first create and the first probe belong to the first
  // table, and so on. A table added to a group needs an entry in all of them except possibly the
  // indexes.
  std::vector<std::string_view> tables;   // create, probe and drop order
  std::vector<std::string_view> creates;  // one per table, same order
  std::vector<std::string_view> probes;   // the newest columns of each table
  std::vector<std::string_view> indexes;  // one per read by a parent id or key
  std::vector<std::string_view> drops;    // same order as the tables
  std::vector<std::string_view> emptied;  // the tables in the reset order
};

// Each set is built once, on the first call, and lives until the program ends, so the references
// and the spans handed out from it stay valid. The views in it point at string literals.
const GroupStatements& statements(TableGroup group) {
  // The probe carries the upgrade. A matters table made without trusted_root is left alone by
  // CREATE TABLE IF NOT EXISTS, then the SELECT of trusted_root fails to prepare and the group is
  // made again. A new column therefore has to be named in the probe as well as in the create.
  static const GroupStatements kMatters{
      .tables = {"matters"},
      .creates = {"CREATE TABLE IF NOT EXISTS matters (id TEXT PRIMARY KEY, "
                  "matter_number TEXT NOT NULL, title TEXT NOT NULL, client TEXT NOT NULL, "
                  "governing_law TEXT NOT NULL, jurisdictions TEXT NOT NULL, "
                  "status TEXT NOT NULL, opened_on TEXT NOT NULL, last_activity TEXT NOT NULL, "
                  "trusted_root TEXT)"},
      .probes = {"SELECT trusted_root FROM matters LIMIT 1"},
      .indexes = {"CREATE INDEX IF NOT EXISTS matters_by_number ON matters (matter_number)"},
      .drops = {"DROP TABLE IF EXISTS matters"},
      .emptied = {"matters"},
  };
  // With matter_id first and seq second, the index serves a read of one matter's messages in seq
  // order without a separate sort.
  static const GroupStatements kChat{
      .tables = {"chat_messages"},
      .creates = {"CREATE TABLE IF NOT EXISTS chat_messages (id TEXT PRIMARY KEY, "
                  "matter_id TEXT NOT NULL, role TEXT NOT NULL, content TEXT NOT NULL, "
                  "status TEXT NOT NULL, provider TEXT, model TEXT, error TEXT, "
                  "citations TEXT NOT NULL, created_at TEXT NOT NULL, seq INTEGER NOT NULL)"},
      .probes = {"SELECT seq FROM chat_messages LIMIT 1"},
      .indexes =
          {"CREATE INDEX IF NOT EXISTS chat_messages_by_matter ON chat_messages (matter_id, seq)"},
      .drops = {"DROP TABLE IF EXISTS chat_messages"},
      .emptied = {"chat_messages"},
  };
  // Both extraction columns accept NULL, so a document can be stored before it has an extraction.
  static const GroupStatements kDocuments{
      .tables = {"documents"},
      .creates = {"CREATE TABLE IF NOT EXISTS documents (id TEXT PRIMARY KEY, "
                  "matter_id TEXT NOT NULL, title TEXT NOT NULL, kind TEXT NOT NULL, "
                  "source_path TEXT NOT NULL, size_bytes INTEGER NOT NULL, "
                  "attached_at TEXT NOT NULL, extraction_event TEXT, extraction_json TEXT)"},
      .probes = {"SELECT extraction_event, extraction_json FROM documents LIMIT 1"},
      // The extraction's event in the index lets the flagged counts take a
      // matter's extractions' identities without reading their texts.
      .indexes = {"CREATE INDEX IF NOT EXISTS documents_by_matter ON documents "
                  "(matter_id, attached_at, id, extraction_event)",
                  "CREATE INDEX IF NOT EXISTS documents_by_source ON documents "
                  "(matter_id, source_path)"},
      .drops = {"DROP TABLE IF EXISTS documents"},
      .emptied = {"documents"},
  };
  // This group has no index list; running the empty list succeeds, so the probe alone decides
  // whether the table is current. An insert that leaves out columns_json or origin_json gets an
  // empty list or the authored origin.
  static const GroupStatements kWorkflows{
      .tables = {"workflows"},
      .creates = {"CREATE TABLE IF NOT EXISTS workflows (id TEXT PRIMARY KEY, "
                  "name TEXT NOT NULL, body TEXT NOT NULL, "
                  "columns_json TEXT NOT NULL DEFAULT '[]', "
                  "origin_json TEXT NOT NULL DEFAULT '{\"kind\":\"authored\"}', "
                  "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"},
      .probes = {"SELECT updated_at, columns_json, origin_json FROM workflows LIMIT 1"},
      .drops = {"DROP TABLE IF EXISTS workflows"},
      .emptied = {"workflows"},
  };
  // Columns, cells and rows all start their key with table_id, which is what lets them be read by
  // table without an index of their own. The key of a cell allows one cell per table, row document
  // and column, and the key of a row allows one first_seen per document in a table. Rows are
  // deleted from these three before tabular_tables, although no foreign key demands it.
  static const GroupStatements kTabular{
      .tables = {"tabular_tables", "tabular_columns", "tabular_cells", "tabular_rows"},
      .creates = {"CREATE TABLE IF NOT EXISTS tabular_tables (id TEXT PRIMARY KEY, "
                  "matter_id TEXT NOT NULL, name TEXT NOT NULL, created_at TEXT NOT NULL, "
                  "updated_at TEXT NOT NULL, applied_events INTEGER NOT NULL DEFAULT 0)",
                  "CREATE TABLE IF NOT EXISTS tabular_columns (table_id TEXT NOT NULL, "
                  "column_id TEXT NOT NULL, name TEXT NOT NULL, prompt TEXT NOT NULL, "
                  "format TEXT NOT NULL, position INTEGER NOT NULL, "
                  "PRIMARY KEY (table_id, column_id))",
                  "CREATE TABLE IF NOT EXISTS tabular_cells (table_id TEXT NOT NULL, "
                  "row_document_id TEXT NOT NULL, column_id TEXT NOT NULL, state TEXT NOT NULL, "
                  "value TEXT, citation_json TEXT, error TEXT, "
                  "PRIMARY KEY (table_id, row_document_id, column_id))",
                  "CREATE TABLE IF NOT EXISTS tabular_rows (table_id TEXT NOT NULL, "
                  "row_document_id TEXT NOT NULL, first_seen TEXT NOT NULL, "
                  "PRIMARY KEY (table_id, row_document_id))"},
      .probes = {"SELECT updated_at, applied_events FROM tabular_tables LIMIT 1",
                 "SELECT position FROM tabular_columns LIMIT 1",
                 "SELECT state, value, citation_json, error FROM tabular_cells LIMIT 1",
                 "SELECT first_seen FROM tabular_rows LIMIT 1"},
      .indexes = {"CREATE INDEX IF NOT EXISTS tabular_tables_by_matter ON tabular_tables "
                  "(matter_id, updated_at)"},
      .drops = {"DROP TABLE IF EXISTS tabular_tables", "DROP TABLE IF EXISTS tabular_columns",
                "DROP TABLE IF EXISTS tabular_cells", "DROP TABLE IF EXISTS tabular_rows"},
      .emptied = {"tabular_cells", "tabular_rows", "tabular_columns", "tabular_tables"},
  };
  // A section and its content share the key (draft_id, section_id) but sit in separate tables.
  // Nothing in the schema ties them, so either can exist without the other.
  static const GroupStatements kDrafts{
      .tables = {"drafts", "draft_sections", "draft_section_content"},
      .creates = {"CREATE TABLE IF NOT EXISTS drafts (id TEXT PRIMARY KEY, "
                  "matter_id TEXT NOT NULL, title TEXT NOT NULL, brief TEXT, "
                  "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
                  "CREATE TABLE IF NOT EXISTS draft_sections (draft_id TEXT NOT NULL, "
                  "section_id TEXT NOT NULL, title TEXT NOT NULL, brief TEXT NOT NULL, "
                  "position INTEGER NOT NULL, PRIMARY KEY (draft_id, section_id))",
                  "CREATE TABLE IF NOT EXISTS draft_section_content (draft_id TEXT NOT NULL, "
                  "section_id TEXT NOT NULL, state TEXT NOT NULL, text TEXT, error TEXT, "
                  "PRIMARY KEY (draft_id, section_id))"},
      .probes = {"SELECT updated_at, brief FROM drafts LIMIT 1",
                 "SELECT position FROM draft_sections LIMIT 1",
                 "SELECT state, text, error FROM draft_section_content LIMIT 1"},
      .indexes = {"CREATE INDEX IF NOT EXISTS drafts_by_matter ON drafts (matter_id, updated_at)"},
      .drops = {"DROP TABLE IF EXISTS drafts", "DROP TABLE IF EXISTS draft_sections",
                "DROP TABLE IF EXISTS draft_section_content"},
      .emptied = {"draft_section_content", "draft_sections", "drafts"},
  };
  // The last group leaves the switch by break, so the function ends in a return on every path. A
  // group added to the enum without a case here would be given the statements of kDrafts.
  switch (group) {
    case TableGroup::kMatters:
      return kMatters;
    case TableGroup::kChat:
      return kChat;
    case TableGroup::kDocuments:
      return kDocuments;
    case TableGroup::kWorkflows:
      return kWorkflows;
    case TableGroup::kTabular:
      return kTabular;
    case TableGroup::kDrafts:
      break;
  }
  return kDrafts;
}

// An empty list succeeds. After a failure the statements that already ran keep their effect,
// unless the caller has a transaction open to roll back.
Result<void> run_each(base::sqlite::Connection& db, const std::vector<std::string_view>& sqls) {
  for (std::string_view sql : sqls) {
    Result<void> done = db.execute(sql);
    if (!done) return done;
  }
  return {};
}

// Kept as a constant because the memo's preparation runs it twice, before the probe and after a
// drop. WITHOUT ROWID stores the rows in the primary key's own tree, so a lookup by matter_id
// needs one search.
constexpr std::string_view kCreateFlaggedCountMemo =
    "CREATE TABLE IF NOT EXISTS flagged_citation_counts (matter_id TEXT PRIMARY KEY, "
    "inputs TEXT NOT NULL, flagged INTEGER NOT NULL) WITHOUT ROWID";

// A probe passes when its statement prepares and takes its first step; a
// missing column already fails the prepare.
bool probe_runs(base::sqlite::Connection& db, std::string_view sql) {
  // has_value() asks whether the step succeeded, not whether it found a row, so an empty table
  // passes.
  Result<base::sqlite::Statement> probe = db.prepare(sql);
  return probe && probe->step().has_value();
}

}  // namespace

std::span<const std::string_view> table_names(TableGroup group) {
  return statements(group).tables;
}

// Tables come before indexes because SQLite cannot index a table that does not exist yet.
Result<void> create_read_table_group(base::sqlite::Connection& db, TableGroup group) {
  const GroupStatements& group_statements = statements(group);
  if (Result<void> created = run_each(db, group_statements.creates); !created) return created;
  return run_each(db, group_statements.indexes);
}

// For example, if tabular_cells lacks citation_json, the creates change nothing, the first two
// probes pass, the third fails and the fourth is not run. All four tabular tables are then dropped
// and made again, including the three that were current.
Result<void> prepare_read_table_group(base::sqlite::Connection& db, TableGroup group) {
  const GroupStatements& group_statements = statements(group);
  if (Result<void> created = run_each(db, group_statements.creates); !created) return created;
  bool current = std::ranges::all_of(group_statements.probes,
                                     [&](std::string_view probe) { return probe_runs(db, probe); });
  // An index that cannot be made names a column an older layout lacks: that
  // layout is as stale as one that fails a probe.
  if (current && run_each(db, group_statements.indexes)) return {};
  // The drop has to come first, since CREATE TABLE IF NOT EXISTS would keep the stale table.
  // SQLite removes a table's indexes along with it, so the create step makes those anew too.
  if (Result<void> dropped = run_each(db, group_statements.drops); !dropped) return dropped;
  return create_read_table_group(db, group);
}

// The list holds bare table names rather than SQL. The tables and their indexes stay in place.
Result<void> delete_read_table_rows(base::sqlite::Connection& db, TableGroup group) {
  for (std::string_view table : statements(group).emptied) {
    if (Result<void> deleted = db.delete_all_rows(table); !deleted) return deleted;
  }
  return {};
}

namespace {

// The memo of the flagged counts (flagged_citations.h) sits outside the
// groups: its rows hold for the inputs they name whatever a rebuild does, so
// it is kept through rebuilds, and made anew only when its layout is stale.
Result<void> prepare_flagged_count_memo(base::sqlite::Connection& db) {
  if (Result<void> created = db.execute(kCreateFlaggedCountMemo); !created) return created;
  // The probe names all three columns, so a layout that lacks one of them fails here.
  if (probe_runs(db, "SELECT matter_id, inputs, flagged FROM flagged_citation_counts LIMIT 1")) {
    return {};
  }
  // Dropping the table loses the stored counts, which is why it happens only after a failed probe.
  if (Result<void> dropped = db.execute("DROP TABLE IF EXISTS flagged_citation_counts"); !dropped) {
    return dropped;
  }
  return db.execute(kCreateFlaggedCountMemo);
}

}  // namespace

// One pooled connection serves the whole call. Groups made ready before a failure stay so, and a
// later call finds them current and keeps their rows.
Result<void> prepare_read_tables(const base::sqlite::Pool& pool) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  for (TableGroup group : kTableGroups) {
    if (Result<void> prepared = prepare_read_table_group(**db, group); !prepared) return prepared;
  }
  return prepare_flagged_count_memo(**db);
}

}  // namespace pelr::readmodel
