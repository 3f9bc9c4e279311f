#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "providers/http/http_client.h"
#include "providers/http/http_request.h"
#include "providers/http_config.h"

namespace pelr::providers {

// The most of an error body that is read; the rest is left unread.
inline constexpr std::size_t kMaxErrorBody = 64 * 1024;

// The wait before retry number `attempt` + 1 when the server names none:
// 0.5 s times 2 to the power of min(attempt, 6).
std::chrono::milliseconds retry_backoff(std::uint32_t attempt);

// A "retry-after" value as a wait: only an optional "+" followed by decimal
// digits that fit 64 bits, capped at 60 s; nothing for any other form (a
// date, a fraction, blanks), which leaves the back-off to decide.
std::optional<std::chrono::seconds> parse_retry_after(std::string_view value);

// Sends `request`, repeating it while `config.max_retries` allows after a
// time-out or a failed connection, and after status 429 or 500-599 (waiting
// "retry-after" when usable, else the back-off, on config.clock; a retried
// response is dropped unread). Returns the last response whatever its
// status, or the failure of the last send as a ToolError (kTimeout for a
// time-out, else kOther). A request the HTTP layer refuses (a header with a
// line break, an address that is not allowed) is never sent and never
// retried. Blocks the calling thread.
Result<http::HttpResponse> send_with_retry(const http::HttpRequest& request,
                                           const HttpConfig& config);

// Consumes a response whose status is outside 200-299 and gives the
// ToolError kOther that the user reads: "{label}: {message}" when the body
// (up to kMaxErrorBody, decoded by its charset) is JSON with a string at
// error.message, else "{label}: HTTP {status} {reason}" with the standard
// reason phrase or "<unknown status code>".
Error read_error_body(http::HttpResponse& response, std::string_view label);

// The two steps of read_error_body, for callers that also look at the body:
// the text (empty when the body cannot be read), then the error it gives.
std::string read_error_text(http::HttpResponse& response);
Error error_from_body(std::string_view text, int status, std::string_view label);

}  // namespace pelr::providers
