#pragma once

// The ids of the event streams: a prefix and the 36-character lower-case
// hyphenated form of the aggregate's id (the matter's id for the chat and
// scope streams). The one settings stream has a fixed id.
//
// Pure; cannot fail; any thread.

#include <string>
#include <string_view>

#include "base/uuid.h"

namespace pelr::domain {

inline constexpr std::string_view kSettingsStreamId = "settings-deployment";

std::string matter_stream_id(const Uuid& matter_id);      // "matter-..."
std::string document_stream_id(const Uuid& document_id);  // "document-..."
std::string table_stream_id(const Uuid& table_id);        // "table-..."
std::string draft_stream_id(const Uuid& draft_id);        // "draft-..."
std::string workflow_stream_id(const Uuid& workflow_id);  // "workflow-..."
std::string chat_stream_id(const Uuid& matter_id);        // "chat-..."
std::string scope_stream_id(const Uuid& matter_id);       // "scope-..."

}  // namespace pelr::domain
