#include "readmodel/orphan_queries.h"

#include <string_view>

#include "readmodel/decoding.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

namespace {

// The statements keep their line break and the nine blanks after it.
constexpr std::string_view kOrphanDocuments =
    "SELECT x.id AS orphan_id, x.matter_id AS matter_id FROM documents x\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM matters m WHERE m.id = x.matter_id)";
constexpr std::string_view kOrphanDrafts =
    "SELECT x.id AS orphan_id, x.matter_id AS matter_id FROM drafts x\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM matters m WHERE m.id = x.matter_id)";
constexpr std::string_view kOrphanTables =
    "SELECT x.id AS orphan_id, x.matter_id AS matter_id FROM tabular_tables x\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM matters m WHERE m.id = x.matter_id)";
constexpr std::string_view kOrphanChatMatters =
    "SELECT DISTINCT c.matter_id AS matter_id FROM chat_messages c\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM matters m WHERE m.id = c.matter_id)";

template <class T>
Result<std::vector<T>> query_all(const base::sqlite::Pool& pool, std::string_view sql,
                                 Result<T> (*decode)(const base::sqlite::Statement&)) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<base::sqlite::Statement> query = prepare_bound(**db, sql, {});
  if (!query) return fail(query.error());
  return decode_rows(*query, decode);
}

}  // namespace

Result<std::vector<OrphanRow>> list_orphan_documents(const base::sqlite::Pool& pool) {
  return query_all(pool, kOrphanDocuments, decode_orphan_row);
}

Result<std::vector<OrphanRow>> list_orphan_drafts(const base::sqlite::Pool& pool) {
  return query_all(pool, kOrphanDrafts, decode_orphan_row);
}

Result<std::vector<OrphanRow>> list_orphan_tables(const base::sqlite::Pool& pool) {
  return query_all(pool, kOrphanTables, decode_orphan_row);
}

Result<std::vector<Uuid>> list_orphan_chat_matters(const base::sqlite::Pool& pool) {
  return query_all(pool, kOrphanChatMatters, decode_orphan_chat_row);
}

}  // namespace pelr::readmodel
