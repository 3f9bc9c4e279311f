#pragma once

#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "providers/content.h"
#include "providers/offered_tool.h"
#include "providers/tool_call_content.h"

namespace pelr::providers {

// A tool object that can be offered to a model (the connectors' remote
// tools implement it). Shared through std::shared_ptr; implementations are
// safe to call from any thread.
class Tool {
 public:
  virtual ~Tool() = default;

  // What the model is told about the tool.
  virtual OfferedTool describe() const = 0;

  // Whether the tool runs outside this program (connector tools: yes).
  virtual bool is_remote() const = 0;

  // The resources the tool offers; none unless a tool says otherwise.
  virtual std::vector<ResourceLink> list_resources() const { return {}; }

  // Runs the tool on the arguments the model produced; fails with a
  // ToolError (kNotFound, kInvalidArguments, ...). Blocks the calling thread.
  virtual Result<std::vector<ToolCallContent>> call(const json::Value& input) const = 0;
};

}  // namespace pelr::providers
