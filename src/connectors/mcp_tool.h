#pragma once

// `McpTool`: one tool a connector's server listed, offered to a model under
// the name "<connector>__<tool>". Holds its session, which stays open while
// any tool made from it lives. Immutable; any thread.

#include <memory>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "connectors/mcp_session.h"
#include "providers/tool.h"

namespace pelr::connectors {

class McpTool final : public providers::Tool {
 public:
  McpTool(std::string connector, json::Value tool, std::shared_ptr<McpSession> session);

  // Name: connector + "__" + the tool's own name, unchanged. Description:
  // "[via the '<connector>' connector] " + the tool's description, or "no
  // description" when it has none. Parameters: its inputSchema.
  providers::OfferedTool describe() const override;
  bool is_remote() const override { return true; }
  // Runs tools/call under the tool's own name; the result becomes one text
  // block (see render_tool_result). A failure is ToolError kOther "the '{}'
  // connector failed to run '{}': {}".
  Result<std::vector<providers::ToolCallContent>> call(const json::Value& input) const override;

 private:
  std::string connector_;
  json::Value tool_;
  std::shared_ptr<McpSession> session_;
};

// The text of a tools/call result: "[the connector reported an error]\n"
// first when isError; each content item's text (other kinds "[non-text
// content omitted]") followed by a line feed; "[the connector returned
// nothing]" appended when the text is blank.
std::string render_tool_result(const json::Value& result);

}  // namespace pelr::connectors
