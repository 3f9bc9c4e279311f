#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pelr::shell {

// One request of the page, as its bridge script posts it: the JSON text of
// {"key": <per-launch key>, "cmd": <name>, "args": <object>}.
struct IpcRequest {
  std::string key;
  std::string cmd;
  json::Value args;  // always an object; {} when the page sent none
};

// Reads a request. Empty when the text is not such an object: a page that
// goes around the bridge script gets no answer at all.
[[nodiscard]] std::optional<IpcRequest> parse_ipc_request(std::string_view text);

// The answer envelopes the bridge script unwraps: {"ok":true,"value":<value>}
// resolves the call with the value; {"ok":false,"error":"<text>"} rejects it
// with the plain text. `value_json` must be one JSON value.
std::string ok_envelope(std::string_view value_json);
std::string error_envelope(std::string_view error);

}  // namespace pelr::shell
