/*
 * Answers questions about attached documents, each with one SELECT bound to ids in text form.
 * Whole documents go through decode_document_row, which parses the extraction; the other queries
 * avoid that cost by keeping the stored text, naming fewer columns or testing only for a row. Most
 * run through the query helpers, while find_stored_extraction steps its own statement so that it
 * can also run on a connection the caller holds.
 */
#include "readmodel/document_queries.h"

#include <string_view>
#include <utility>

#include "readmodel/query.h"

namespace pelr::readmodel {

Result<std::optional<Document>> find_document(const base::sqlite::Pool& pool,
                                              const Uuid& document_id) {
  return query_one(pool, "SELECT * FROM documents WHERE id = ?", {document_id.to_string()},
                   decode_document_row);
}

namespace {

// Shared by the full listing and the one-at-a-time walk, so both give the same rows in the same
// order. The id breaks ties between equal attachment times.
constexpr std::string_view kMatterDocuments =
    "SELECT * FROM documents WHERE matter_id = ? ORDER BY attached_at ASC, id ASC";

}  // namespace

Result<std::vector<Document>> list_documents_by_matter(const base::sqlite::Pool& pool,
                                                       const Uuid& matter_id) {
  return query_all(pool, kMatterDocuments, {matter_id.to_string()}, decode_document_row);
}

// Holds one decoded row at a time instead of a vector. Rows handed over before a failure stay
// handed over: if the third row is bad, `each` has run twice when the error returns.
Result<void> each_stored_document_by_matter(const base::sqlite::Pool& pool, const Uuid& matter_id,
                                            const std::function<void(StoredDocument&&)>& each) {
  return with_query(pool, kMatterDocuments, {matter_id.to_string()},
                    [&](base::sqlite::Statement& rows) -> Result<void> {
                      for (;;) {
                        Result<bool> more = rows.step();
                        if (!more) return std::unexpected(std::move(more.error()));
                        if (!*more) return {};
                        Result<StoredDocument> stored = decode_stored_document_row(rows);
                        if (!stored) return std::unexpected(std::move(stored.error()));
                        // Runs between two steps, while the statement is still open, so a slow
                        // callback prolongs the read. Its return type is void, so it cannot end
                        // the loop by a result.
                        each(std::move(*stored));
                      }
                    });
}

Result<std::vector<DocumentTitle>> list_document_titles_by_matter(const base::sqlite::Pool& pool,
                                                                  const Uuid& matter_id) {
  // Repeats the ORDER BY of kMatterDocuments; change both together or titles and documents no
  // longer line up.
  return query_all(pool,
                   "SELECT id, title FROM documents WHERE matter_id = ? "
                   "ORDER BY attached_at ASC, id ASC",
                   {matter_id.to_string()}, decode_document_title_row);
}

Result<std::optional<std::string>> find_stored_extraction(const base::sqlite::Pool& pool,
                                                          const Uuid& matter_id,
                                                          const Uuid& document_id) {
  // Keeps the pooled connection until the other overload has returned its text.
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  return find_stored_extraction(**db, matter_id, document_id);
}

Result<std::optional<std::string>> find_stored_extraction(base::sqlite::Connection& db,
                                                          const Uuid& matter_id,
                                                          const Uuid& document_id) {
  Result<base::sqlite::Statement> rows =
      prepare_bound(db, "SELECT extraction_json FROM documents WHERE id = ? AND matter_id = ?",
                    {document_id.to_string(), matter_id.to_string()});
  if (!rows) return fail(rows.error());
  Result<bool> found = rows->step();
  if (!found) return fail(found.error());
  // No matching row and a NULL column both come back as an empty optional, so a caller cannot tell
  // them apart.
  if (!*found) return std::optional<std::string>();
  return optional_text(*rows, "extraction_json");
}

Result<bool> is_attached_from(const base::sqlite::Pool& pool, const Uuid& matter_id,
                              std::string_view source_path) {
  // The result of step() is the answer: true when a row exists, false when none does.
  return with_query(pool, "SELECT 1 FROM documents WHERE matter_id = ? AND source_path = ? LIMIT 1",
                    {matter_id.to_string(), source_path},
                    [](base::sqlite::Statement& rows) -> Result<bool> { return rows.step(); });
}

}  // namespace pelr::readmodel
