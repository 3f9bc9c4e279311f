/*
 * Turns one tool result item into JSON, or into the single text that a request carries. ItemWriter
 * handles each kind of item, and tool_call_content_text reuses it for diffs and terminals but
 * unwraps content blocks itself.
 */
#include "providers/tool_call_content.h"

#include "base/json/writer.h"
#include "base/unicode.h"

namespace pelr::providers {
namespace {

struct ItemWriter {
  std::optional<json::Value> operator()(const ContentItem& item) const {
    json::Object object{{"type", "content"}, {"content", content_block_json(item.content)}};
    if (item.meta) object.push_back({"_meta", *item.meta});
    return object;
  }
  std::optional<json::Value> operator()(const Diff& item) const {
    // The one case that gives no JSON; content and terminal items always produce an object.
    if (!base::is_valid_utf8(item.path)) return std::nullopt;
    json::Object object{{"type", "diff"}, {"path", item.path}};
    if (item.old_text) object.push_back({"oldText", *item.old_text});
    // Written even when empty, unlike oldText, which is left out when absent.
    object.push_back({"newText", item.new_text});
    if (item.meta) object.push_back({"_meta", *item.meta});
    return object;
  }
  std::optional<json::Value> operator()(const Terminal& item) const {
    json::Object object{{"type", "terminal"}, {"terminalId", item.terminal_id}};
    if (item.meta) object.push_back({"_meta", *item.meta});
    return object;
  }
};

}  // namespace

std::optional<json::Value> tool_call_content_json(const ToolCallContent& item) {
  return std::visit(ItemWriter{}, item);
}

std::string tool_call_content_text(const ToolCallContent& item) {
  // Going past the wrapper means that the item's own meta does not appear in the text.
  if (const auto* content = std::get_if<ContentItem>(&item)) {
    if (const auto* text = std::get_if<TextContent>(&content->content)) return text->text;
    return json::write(content_block_json(content->content));
  }
  auto value = tool_call_content_json(item);
  return value ? json::write(*value) : std::string();
}

}  // namespace pelr::providers
