#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pelr::shell {

// One request of the page, as its bridge script posts it: the JSON text of
// {"key": <per-launch key>, "cmd": <name>, "args": <object>}, in that order.
struct IpcRequest {
  std::string key;
  std::string cmd;
  json::Value args;  // always an object; {} when the page sent none
};

// A message that carries this launch's key but cannot be read as a request is
// answered with this text, an argument error ("invalid args `{key}` for
// command `{cmd}`: {detail}"), so the page's call fails with the reason
// instead of hanging unanswered.
using IpcReading = std::expected<IpcRequest, std::string>;

// Reads one message of the page against this launch's `key` (plain hex).
// Empty when the message does not carry that key (another key, none, not the
// bridge script's form): a page that goes around the bridge script gets no
// answer at all. Otherwise the request, or the argument error of a message
// that does carry the key but whose text is not JSON (a lone surrogate
// escape, nesting past the limit), whose command name is empty or not a
// string, or whose arguments are neither an object nor null.
[[nodiscard]] std::optional<IpcReading> read_ipc_request(std::string_view text,
                                                         std::string_view key);

// The answer envelopes the bridge script unwraps: {"ok":true,"value":<value>}
// resolves the call with the value; {"ok":false,"error":"<text>"} rejects it
// with the plain text; {"ok":true,"bytes":"<token>"} resolves it with the
// array of numbers of the bytes the script fetches under the token
// (byte_replies.h); {"ok":true,"parts":"<id>"} resolves it with the array
// whose parts are delivered under the id, the last one marked
// (reply_parts.h). `value_json` must be one JSON value.
std::string ok_envelope(std::string_view value_json);
inline constexpr std::string_view kOkOpening = R"({"ok":true,"value":)";
inline constexpr std::string_view kOkClosing = "}";
std::string error_envelope(std::string_view error);
std::string bytes_envelope(std::string_view token);
std::string parts_envelope(std::string_view id);

}  // namespace pelr::shell
