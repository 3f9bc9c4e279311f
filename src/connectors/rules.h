#pragma once

// The three checks a connector must pass: its address, the name of the header
// that carries its token, and the token itself. Each accepts its input as
// given (nothing is trimmed) or returns one complete message for the user.
// Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr::connectors {

// `reason` + ". An MCP connector must be an https:// address on a host that
// is not this machine."
std::string connector_url_error(std::string_view reason);

// Nothing when the address may be used; else the message. The host check is
// on the spelling only (no name is resolved). An address carrying a user name
// or password is refused too: it would be stored in the clear and sent as
// credentials by the HTTP layer.
std::optional<std::string> validate_connector_url(std::string_view url);

// The header name in lower case, or the message. Besides names that are not
// HTTP tokens, refuses the headers that frame or route a request (host,
// content-length, transfer-encoding, connection, upgrade, te, trailer,
// keep-alive, proxy-*): a token sent in one of them would break the request
// or send it elsewhere.
Result<std::string> validate_token_header(std::string_view name);

// The token as a header value (unchanged), or the message when it holds a
// control byte other than tab (most likely a pasted line break).
Result<std::string> validate_connector_token(std::string_view token);

}  // namespace pelr::connectors
