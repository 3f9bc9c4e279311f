/*
 * Finds rows whose matter_id has no match in the matters table. Three queries return the row's own
 * id with the missing matter's id, and the chat query returns only matter ids. Nothing is changed
 * here; the caller decides what to do with the results.
 */
#include "readmodel/orphan_queries.h"

#include <string_view>

#include "readmodel/decoding.h"
#include "readmodel/query.h"

namespace pelr::readmodel {

namespace {

// The statements keep their line break and the nine blanks after it.
constexpr std::string_view kOrphanDocuments =
    "SELECT x.id AS orphan_id, x.matter_id AS matter_id FROM documents x\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM matters m WHERE m.id = x.matter_id)";
// The three row queries give their columns the same names in the same order, so one decoder serves
// them all.
constexpr std::string_view kOrphanDrafts =
    "SELECT x.id AS orphan_id, x.matter_id AS matter_id FROM drafts x\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM matters m WHERE m.id = x.matter_id)";
constexpr std::string_view kOrphanTables =
    "SELECT x.id AS orphan_id, x.matter_id AS matter_id FROM tabular_tables x\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM matters m WHERE m.id = x.matter_id)";
// DISTINCT lists a missing matter once, however many chat rows still name it.
constexpr std::string_view kOrphanChatMatters =
    "SELECT DISTINCT c.matter_id AS matter_id FROM chat_messages c\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM matters m WHERE m.id = c.matter_id)";

}  // namespace

Result<std::vector<OrphanRow>> list_orphan_documents(const base::sqlite::Pool& pool) {
  return query_all(pool, kOrphanDocuments, {}, decode_orphan_row);
}

Result<std::vector<OrphanRow>> list_orphan_drafts(const base::sqlite::Pool& pool) {
  return query_all(pool, kOrphanDrafts, {}, decode_orphan_row);
}

Result<std::vector<OrphanRow>> list_orphan_tables(const base::sqlite::Pool& pool) {
  return query_all(pool, kOrphanTables, {}, decode_orphan_row);
}

Result<std::vector<Uuid>> list_orphan_chat_matters(const base::sqlite::Pool& pool) {
  return query_all(pool, kOrphanChatMatters, {}, decode_orphan_chat_row);
}

}  // namespace pelr::readmodel
