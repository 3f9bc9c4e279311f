/*
 * Decides whether a provider can carry a request's embedded resources, and extracts a message's
 * plain text. check_resource_media does the walking and leaves the verdict on a media type to the
 * predicate it is given, so one walk serves the three providers.
 */
#include <fmt/format.h>

#include "providers/request_bodies.h"

namespace pelr::providers {

bool anthropic_accepts_media(std::string_view media_type) {
  return media_type.starts_with("image/") || media_type == "application/pdf" ||
         media_type == "text/plain";
}

bool gemini_accepts_media(std::string_view media_type) {
  return media_type.starts_with("image/") || media_type == "application/pdf";
}

bool openai_accepts_media(std::string_view media_type) {
  return media_type.starts_with("image/");
}

std::optional<std::string> check_resource_media(std::span<const Message> messages,
                                                bool (*accepts)(std::string_view)) {
  for (const Message& message : messages) {
    for (const MessagePart& part : message.parts) {
      const auto* block = std::get_if<ContentBlock>(&part);
      const auto* resource = block ? std::get_if<EmbeddedResource>(block) : nullptr;
      // Parts that aren't embedded resources are passed over, including images sent directly as
      // image content.
      if (resource == nullptr) continue;
      const auto* blob = std::get_if<BlobResourceContents>(&resource->resource);
      // This test comes first because the predicate below needs a media type to look at. A present
      // but empty type gets past it and is then refused by all three predicates, with '' in the
      // message.
      if (blob == nullptr || !blob->mime_type) {
        return "a resource was sent with no declared media type, so it cannot be encoded";
      }
      if (!accepts(*blob->mime_type)) {
        return fmt::format("this provider cannot carry a resource of type '{}'", *blob->mime_type);
      }
    }
  }
  return std::nullopt;
}

std::string message_text(const Message& message) {
  std::string text;
  // A flag rather than a test for empty text, so an empty first part still counts: "" and "a" give
  // a line feed followed by "a". A message without text parts gives an empty string.
  bool first = true;
  for (const MessagePart& part : message.parts) {
    const auto* block = std::get_if<ContentBlock>(&part);
    const auto* content = block ? std::get_if<TextContent>(block) : nullptr;
    if (content == nullptr) continue;
    if (!first) text += '\n';
    text += content->text;
    first = false;
  }
  return text;
}

}  // namespace pelr::providers
