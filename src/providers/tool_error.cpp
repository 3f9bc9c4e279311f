/*
 * Builds a tool error by putting the fixed prefix of its kind before the text, so kTimeout with
 * "30 s" reads "timeout: 30 s".
 */
#include "providers/tool_error.h"

namespace pelr::providers {

Error tool_error(ToolError kind, std::string text) {
  switch (kind) {
    case ToolError::kNotFound:
      return Error(kind, "not found: " + text);
    case ToolError::kInvalidArguments:
      return Error(kind, "invalid tool arguments: " + text);
    case ToolError::kTimeout:
      return Error(kind, "timeout: " + text);
    case ToolError::kUnsupportedContent:
      return Error(kind, "unsupported content: " + text);
    // Leaves the switch for the shared return below, which adds no prefix.
    case ToolError::kOther:
      break;
  }
  return Error(ToolError::kOther, std::move(text));
}

}  // namespace pelr::providers
