#pragma once

namespace pelr::providers::http {

// Failures of the HTTP layer. The message of each is the HTTP client's own
// description; it never holds a header value, so a key cannot leak through it.
enum class HttpError {
  // No byte arrived within the limit: the connect time-out, the wait for the
  // response headers, or a silence while the body streams.
  kTimeout,
  // The exchange was still running when the end time its caller gave came
  // (see EndTime).
  kPastEnd,
  // The host could not be resolved or the connection was refused.
  kConnect,
  // The request was refused before anything was sent: an address outside the
  // allowed schemes and hosts, or a header holding a line break.
  kInvalidRequest,
  // Every other failure of the exchange (TLS, protocol, a connection lost).
  kTransport,
  // The client's stop was requested (HttpClient::set_stop) before the
  // exchange was over.
  kStopped,
};

}  // namespace pelr::providers::http
