#pragma once

// Small readers of message parts shared by the three request-body builders.

#include <string>
#include <string_view>

#include "providers/model_request.h"

namespace pelr::providers {

// The part's TextContent, or null.
const TextContent* text_of_part(const MessagePart& part);

// The binary contents of an embedded-resource part that declares a media
// type, or null.
const BlobResourceContents* typed_blob_part(const MessagePart& part);

// True when every part is a TextContent (also for a message without parts).
bool all_text_parts(const Message& message);

// The text forms of a tool result's items joined with `separator`.
std::string tool_result_text(const ToolResult& result, std::string_view separator);

}  // namespace pelr::providers
