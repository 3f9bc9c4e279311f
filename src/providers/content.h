#pragma once

// The content blocks of the Model Context Protocol, which are also the
// content of model messages and of tool results: text, an image, audio, a
// link to a resource, or an embedded resource. Fields keep the protocol's
// meaning; `meta` is the protocol's "_meta" member. Plain values.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/json/value.h"

namespace pelr::providers {

struct TextContent {
  std::string text;
  std::optional<json::Value> annotations;
  std::optional<json::Value> meta;
};

struct ImageContent {
  std::string data;  // base64
  std::string mime_type;
  std::optional<json::Value> annotations;
  std::optional<json::Value> meta;
};

struct AudioContent {
  std::string data;  // base64
  std::string mime_type;
  std::optional<json::Value> annotations;
  std::optional<json::Value> meta;
};

struct ResourceLink {
  std::string uri;
  std::string name;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> mime_type;
  std::optional<std::uint64_t> size;
  std::optional<json::Value> annotations;
  std::optional<json::Value> meta;
};

struct TextResourceContents {
  std::string uri;
  std::optional<std::string> mime_type;
  std::string text;
};

struct BlobResourceContents {
  std::string uri;
  std::optional<std::string> mime_type;
  std::string blob;  // base64
};

struct EmbeddedResource {
  std::variant<TextResourceContents, BlobResourceContents> resource;
  std::optional<json::Value> annotations;
  std::optional<json::Value> meta;
};

using ContentBlock =
    std::variant<TextContent, ImageContent, AudioContent, ResourceLink, EmbeddedResource>;

// The protocol's JSON form of a block: "type" first ("text", "image",
// "audio", "resource_link", "resource"), then the members present, absent
// optional members left out.
json::Value content_block_json(const ContentBlock& block);

}  // namespace pelr::providers
