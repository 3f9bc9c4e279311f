#pragma once

#include "base/error.h"

namespace pelr::providers {

// An HTTP-layer failure as a model call reports it: a time-out becomes
// ToolError kTimeout, every other HttpError kOther, each with the HTTP
// client's description. Errors of other areas (a sink's) pass unchanged.
Error tool_error_from_transport(const Error& error);

}  // namespace pelr::providers
