/*
 * Turns one tool record from a server's listing into something a model can be offered, and a
 * model's call back into a request on the session held with it. The prefixed name exists only
 * towards the model; calls go out under the name in the record. Whatever the server answers is
 * flattened into a single text block.
 */
#include "connectors/mcp_tool.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "providers/tool_error.h"

namespace pelr::connectors {

McpTool::McpTool(std::string connector, json::Value tool, std::shared_ptr<McpSession> session)
    : connector_(std::move(connector)), tool_(std::move(tool)), session_(std::move(session)) {}

// The raw record is read afresh here, so a missing or non-string name leaves just the prefix:
// connector "docs" gives "docs__".
providers::OfferedTool McpTool::describe() const {
  const std::string* own_name = tool_.get("name").as_string();
  const std::string* description = tool_.get("description").as_string();
  return providers::OfferedTool{
      fmt::format("{}__{}", connector_, own_name ? *own_name : std::string()),
      fmt::format("[via the '{}' connector] {}", connector_,
                  description ? *description : std::string("no description")),
      tool_.get("inputSchema")};
}

Result<std::vector<providers::ToolCallContent>> McpTool::call(const json::Value& input) const {
  const std::string* own = tool_.get("name").as_string();
  const std::string own_name = own ? *own : std::string();
  auto result = session_->call_tool(own_name, input);
  if (!result) {
    return fail(providers::tool_error(providers::ToolError::kOther,
                                      fmt::format("the '{}' connector failed to run '{}': {}",
                                                  connector_, own_name, result.error().message())));
  }
  return std::vector<providers::ToolCallContent>{providers::ContentItem{
      providers::TextContent{render_tool_result(*result), std::nullopt, std::nullopt},
      std::nullopt}};
}

std::string render_tool_result(const json::Value& result) {
  std::string text;
  // The call still counts as a success in this case, so the model gets the server's own error text
  // as the tool's output.
  if (result.get("isError").as_bool() == true) text += "[the connector reported an error]\n";
  if (const json::Array* items = result.get("content").as_array()) {
    for (const json::Value& item : *items) {
      const std::string* item_text = item.get("text").as_string();
      const std::string* type = item.get("type").as_string();
      if (type && *type == "text" && item_text) {
        text += *item_text;
      } else {
        text += "[non-text content omitted]";
      }
      text += '\n';
    }
  }
  // A single empty text item leaves only a line feed, which counts as blank, so the notice follows
  // it. With the error line present the text is never blank.
  if (base::trim_white_space(text).empty()) text += "[the connector returned nothing]";
  return text;
}

}  // namespace pelr::connectors
