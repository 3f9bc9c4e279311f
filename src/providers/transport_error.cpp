/*
 * Maps an HTTP-layer error to a tool error by its HttpError kind.
 */
#include "providers/transport_error.h"

#include "providers/http/http_error.h"
#include "providers/tool_error.h"

namespace pelr::providers {

Error tool_error_from_transport(const Error& error) {
  auto kind = error.kind<http::HttpError>();
  // An error without an HttpError kind gets no prefix.
  if (!kind) return error;
  return tool_error(*kind == http::HttpError::kTimeout ? ToolError::kTimeout : ToolError::kOther,
                    error.message());
}

}  // namespace pelr::providers
