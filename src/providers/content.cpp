/*
 * Turns a content block into its protocol JSON. content_block_json visits the variant with
 * BlockWriter, whose overload for the held type lists the required members first and then appends
 * the optional ones through the add helpers. Members are appended to an ordered list, so the order
 * of the statements is the order in the output.
 */
#include "providers/content.h"

#include <utility>

namespace pelr::providers {
namespace {

// An absent value adds no member at all, rather than a null one.
void add(json::Object& object, const char* key, const std::optional<std::string>& value) {
  if (value) object.push_back({key, *value});
}

void add(json::Object& object, const char* key, const std::optional<json::Value>& value) {
  if (value) object.push_back({key, *value});
}

template <class Block>
void add_common(json::Object& object, const Block& block) {
  add(object, "annotations", block.annotations);
  add(object, "_meta", block.meta);
}

json::Value resource_json(const std::variant<TextResourceContents, BlobResourceContents>& value) {
  json::Object object;
  std::visit(
      [&](const auto& contents) {
        object.push_back({"uri", contents.uri});
        add(object, "mimeType", contents.mime_type);
        // The test must be made at compile time: the lambda is instantiated for both types, and
        // each branch names a member that the other type lacks.
        if constexpr (std::is_same_v<std::decay_t<decltype(contents)>, TextResourceContents>) {
          object.push_back({"text", contents.text});
        } else {
          object.push_back({"blob", contents.blob});
        }
      },
      value);
  return object;
}

// Has one overload per alternative of ContentBlock; std::visit does not compile if an alternative
// is added without one.
struct BlockWriter {
  json::Object operator()(const TextContent& block) const {
    json::Object object{{"type", "text"}, {"text", block.text}};
    add_common(object, block);
    return object;
  }
  json::Object operator()(const ImageContent& block) const {
    json::Object object{{"type", "image"}, {"data", block.data}, {"mimeType", block.mime_type}};
    add_common(object, block);
    return object;
  }
  json::Object operator()(const AudioContent& block) const {
    json::Object object{{"type", "audio"}, {"data", block.data}, {"mimeType", block.mime_type}};
    add_common(object, block);
    return object;
  }
  json::Object operator()(const ResourceLink& block) const {
    json::Object object{{"type", "resource_link"}, {"uri", block.uri}, {"name", block.name}};
    add(object, "title", block.title);
    add(object, "description", block.description);
    add(object, "mimeType", block.mime_type);
    // Written out here because the add helpers take text and JSON values, not integers. A size of
    // 0 is present and is written.
    if (block.size) object.push_back({"size", *block.size});
    add_common(object, block);
    return object;
  }
  json::Object operator()(const EmbeddedResource& block) const {
    json::Object object{{"type", "resource"}, {"resource", resource_json(block.resource)}};
    add_common(object, block);
    return object;
  }
};

}  // namespace

json::Value content_block_json(const ContentBlock& block) {
  return std::visit(BlockWriter{}, block);
}

}  // namespace pelr::providers
