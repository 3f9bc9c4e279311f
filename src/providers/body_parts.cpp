/*
 * Picks the kinds of content a request builder cares about out of nested variants, and joins tool
 * results into one text.
 */
#include "providers/body_parts.h"

#include <algorithm>

namespace pelr::providers {

const TextContent* text_of_part(const MessagePart& part) {
  const auto* block = std::get_if<ContentBlock>(&part);
  return block ? std::get_if<TextContent>(block) : nullptr;
}

// Unwraps three layers with get_if, part to block to resource to blob, where a null at one step
// carries through to the end; callers may therefore dereference mime_type.
const BlobResourceContents* typed_blob_part(const MessagePart& part) {
  const auto* block = std::get_if<ContentBlock>(&part);
  const auto* resource = block ? std::get_if<EmbeddedResource>(block) : nullptr;
  const auto* blob = resource ? std::get_if<BlobResourceContents>(&resource->resource) : nullptr;
  return blob && blob->mime_type ? blob : nullptr;
}

bool all_text_parts(const Message& message) {
  return std::all_of(message.parts.begin(), message.parts.end(),
                     [](const MessagePart& part) { return text_of_part(part) != nullptr; });
}

std::string tool_result_text(const ToolResult& result, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < result.content.size(); ++i) {
    // Separators go between items, so a single item gets none.
    if (i > 0) text += separator;
    text += tool_call_content_text(result.content[i]);
  }
  return text;
}

}  // namespace pelr::providers
