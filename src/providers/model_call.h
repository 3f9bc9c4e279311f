#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "providers/http/http_request.h"
#include "providers/http_config.h"
#include "providers/stream_event.h"
#include "providers/stream_item.h"

namespace pelr::providers {

// The part of a model call that every provider shares once its request is
// built: send_with_retry; a status of 200-299 streams the reply through
// stream_sse with `parse_payload`; any other status ends with
// read_error_body under `label`. Blocks the calling thread.
Result<StopReason> run_model_call(const HttpConfig& http, const http::HttpRequest& request,
                                  std::string_view label, PayloadParser parse_payload,
                                  const EventSink& on_event);

// {"content-type": "application/json"} and the provider's headers, with the
// JSON text of `body`.
http::HttpRequest json_post(std::string url,
                            std::vector<std::pair<std::string, std::string>> headers,
                            const json::Value& body);

}  // namespace pelr::providers
