#pragma once

#include <string>

#include "base/error.h"

namespace pelr::providers {

// The error of every model call, of model listing and of tools. Each variant
// carries one text; the error's message is the variant's display form, which
// callers show and store unchanged:
//   kNotFound            "not found: {}"
//   kInvalidArguments    "invalid tool arguments: {}"
//   kTimeout             "timeout: {}"
//   kUnsupportedContent  "unsupported content: {}"
//   kOther               the text alone
// The provider clients produce only kTimeout, kUnsupportedContent and kOther.
enum class ToolError { kNotFound, kInvalidArguments, kTimeout, kUnsupportedContent, kOther };

// The error of variant `kind` carrying `text`, with its display form as message.
Error tool_error(ToolError kind, std::string text);

}  // namespace pelr::providers
