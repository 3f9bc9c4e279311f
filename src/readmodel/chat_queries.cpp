#include "readmodel/chat_queries.h"

#include "readmodel/decoding.h"
#include "readmodel/sql_values.h"

namespace pelr::readmodel {

Result<std::vector<domain::chat::ChatMessage>> list_chat_messages(const base::sqlite::Pool& pool,
                                                                  const Uuid& matter_id) {
  Result<base::sqlite::PooledConnection> db = pool.acquire();
  if (!db) return fail(db.error());
  Result<base::sqlite::Statement> query =
      prepare_bound(**db, "SELECT * FROM chat_messages WHERE matter_id = ? ORDER BY seq ASC",
                    {matter_id.to_string()});
  if (!query) return fail(query.error());
  return decode_rows(*query, decode_chat_message_row);
}

}  // namespace pelr::readmodel
