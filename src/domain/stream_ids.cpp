/*
 * Builds stream ids by putting a fixed prefix before the text of a Uuid. The same id always gives
 * the same text, which is how a stream is found again.
 */
#include "domain/stream_ids.h"

namespace pelr::domain {

std::string matter_stream_id(const Uuid& matter_id) {
  return "matter-" + matter_id.to_string();
}

std::string document_stream_id(const Uuid& document_id) {
  return "document-" + document_id.to_string();
}

std::string table_stream_id(const Uuid& table_id) {
  return "table-" + table_id.to_string();
}

std::string draft_stream_id(const Uuid& draft_id) {
  return "draft-" + draft_id.to_string();
}

std::string workflow_stream_id(const Uuid& workflow_id) {
  return "workflow-" + workflow_id.to_string();
}

// Shares its Uuid with the matter and scope streams; only the prefix keeps the three apart.
std::string chat_stream_id(const Uuid& matter_id) {
  return "chat-" + matter_id.to_string();
}

std::string scope_stream_id(const Uuid& matter_id) {
  return "scope-" + matter_id.to_string();
}

}  // namespace pelr::domain
