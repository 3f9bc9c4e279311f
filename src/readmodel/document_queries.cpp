#include "readmodel/document_queries.h"

#include "readmodel/decoding.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

Result<std::optional<Document>> find_document(const base::sqlite::Pool& pool,
                                              const Uuid& document_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<base::sqlite::Statement> query =
      prepare_bound(**db, "SELECT * FROM documents WHERE id = ?", {document_id.to_string()});
  if (!query) return fail(query.error());
  return decode_first(*query, decode_document_row);
}

Result<std::vector<Document>> list_documents_by_matter(const base::sqlite::Pool& pool,
                                                       const Uuid& matter_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<base::sqlite::Statement> query = prepare_bound(
      **db, "SELECT * FROM documents WHERE matter_id = ? ORDER BY attached_at ASC, id ASC",
      {matter_id.to_string()});
  if (!query) return fail(query.error());
  return decode_rows(*query, decode_document_row);
}

}  // namespace pelr::readmodel
