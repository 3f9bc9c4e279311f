/*
 * Reads one matter's chat turns by binding the id's text form, which is what apply_chat_event
 * stores, and decoding each row in seq order.
 */
#include "readmodel/chat_queries.h"

#include "readmodel/query.h"

namespace pelr::readmodel {

Result<std::vector<domain::chat::ChatMessage>> list_chat_messages(const base::sqlite::Pool& pool,
                                                                  const Uuid& matter_id) {
  return query_all(pool, "SELECT * FROM chat_messages WHERE matter_id = ? ORDER BY seq ASC",
                   {matter_id.to_string()}, decode_chat_message_row);
}

}  // namespace pelr::readmodel
