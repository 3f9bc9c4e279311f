#pragma once

#include <string_view>

#include "base/result.h"
#include "providers/http/http_request.h"

namespace pelr::providers::http {

// True for the loopback hosts a plain-http address may name: 127.0.0.0/8
// in dotted form, ::1 (bracketed or not) and "localhost" in any case.
bool is_loopback_host(std::string_view host);

// True when `url` names a user, a password or login options before its host
// ("https://user:secret@host/", "http://user@host", even "http://@host"), as
// the transfer's own URL parser reads it: the transfer would send them as
// Basic authorisation with every request. An "@" in the path, query or
// fragment is no user information, and a percent-encoded one ("%40") is part
// of the name; the forms the parser takes beyond the standard (a single "/"
// after the scheme, no scheme at all) count as it reads them. An address the
// parser refuses carries none: it is never sent.
bool has_user_information(std::string_view url);

// Refuses, with HttpError::kInvalidRequest, a request that must not reach the
// network:
// - an address that does not parse, or whose scheme is neither https nor
//   http to a loopback host (keys travel only encrypted, except to a local
//   test server);
// - a header name or value holding CR, LF or NUL, which would let a value
//   (an API key) forge further headers.
// The message names the offending header, never its value.
struct CheckedAddress {
  bool loopback;  // the host is a loopback host (no proxy is used for it)
};
Result<CheckedAddress> check_request(const HttpRequest& request);

}  // namespace pelr::providers::http
