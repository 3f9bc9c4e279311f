#pragma once

#include <string>

#include "base/json/value.h"

namespace pelr::providers {

// The description of one tool offered to a model. The request bodies copy
// all three fields unchanged into the provider's tool declaration.
struct OfferedTool {
  std::string name;         // the name by which the model calls the tool
  std::string description;  // sent unchanged
  json::Value parameters;   // the JSON Schema of the tool's input
};

}  // namespace pelr::providers
