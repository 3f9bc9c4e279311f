#pragma once

// A text that comes back from a server (the message of an error body, a
// description of a failure) may quote what the request carried: a careless
// proxy or a hostile server echoes the key header. Before such a text becomes
// an error that is shown, logged or stored, every credential of the request
// is cut out of it.
//
// Pure; any thread.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "providers/http/http_request.h"

namespace pelr::providers::http {

// What stands in a text where a credential stood.
inline constexpr std::string_view kRedactedCredential = "<redacted>";

// The credentials `request` carries: header_credentials of each header that
// holds a key ("authorization", "x-api-key", "x-goog-api-key", matched without
// regard to case).
std::vector<std::string> request_credentials(const HttpRequest& request);

// The secrets of credential headers whatever their names (a connector's token
// goes in a header the user names): each value and, of a value
// "<scheme> <token>", the token alone as well.
std::vector<std::string> header_credentials(
    std::span<const std::pair<std::string, std::string>> headers);

// `text` with every occurrence of each non-empty secret replaced by
// kRedactedCredential, the longest secret first, so that a header value goes
// whole before the key inside it.
std::string redact_secrets(std::string_view text, std::span<const std::string> secrets);

// `error` (same variant) with its message passed through redact_secrets with
// the credentials of `request`.
Error without_credentials(const Error& error, const HttpRequest& request);

}  // namespace pelr::providers::http
