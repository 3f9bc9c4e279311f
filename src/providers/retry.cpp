/*
 * Sends a request until it succeeds, fails for good or runs out of retries, and turns error
 * replies into readable errors. send_with_retry waits between attempts for the backoff or for the
 * time the server names. It returns a reply with an error status as an ordinary response, so the
 * caller must check the status and can then use read_error_body for the message.
 */
#include "providers/retry.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "base/json/reader.h"
#include "providers/http/body_text.h"
#include "providers/http/http_error.h"
#include "providers/http/status_reason.h"
#include "providers/tool_error.h"
#include "providers/transport_error.h"

namespace pelr::providers {
namespace {

// Limits how long a server's header can hold up a call.
constexpr std::uint64_t kMaxRetryAfterSeconds = 60;

bool is_retryable_status(int status) {
  return status == 429 || (status >= 500 && status <= 599);
}

bool is_retryable_failure(const Error& error) {
  return error.is(http::HttpError::kTimeout) || error.is(http::HttpError::kConnect);
}

}  // namespace

// Doubles from 500 ms: attempt 0 waits 500 ms, attempt 1 one second, attempt 6 and later 32
// seconds. The cap on the exponent also keeps the shift within range.
std::chrono::milliseconds retry_backoff(std::uint32_t attempt) {
  return std::chrono::milliseconds(500) * (1u << std::min<std::uint32_t>(attempt, 6));
}

// Reads only the seconds form of the header; an HTTP date gives nothing. "7" gives 7 seconds and
// "120" gives 60.
std::optional<std::chrono::seconds> parse_retry_after(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty() ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t seconds = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // A number too large for 64 bits gives nothing rather than the 60-second limit, so the caller
  // keeps its own backoff.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return std::chrono::seconds(std::min(seconds, kMaxRetryAfterSeconds));
}

Result<http::HttpResponse> send_with_retry(const http::HttpRequest& request,
                                           const HttpConfig& config) {
  for (std::uint32_t attempt = 0;; ++attempt) {
    // Retries left after this attempt, held at zero so the unsigned subtraction can't wrap. With
    // max_retries 2 there are at most three sends.
    std::uint32_t remaining = config.max_retries > attempt ? config.max_retries - attempt : 0;
    std::chrono::milliseconds wait = retry_backoff(attempt);
    {
      auto response = config.client->send(request);
      if (!response) {
        // Failures other than a timeout or a failed connection are final at once, even with
        // retries left.
        if (remaining == 0 || !is_retryable_failure(response.error())) {
          return fail(tool_error_from_transport(response.error()));
        }
      } else {
        if (remaining == 0 || !is_retryable_status(response->status())) return response;
        if (auto header = response->header("retry-after")) {
          // The server's time replaces the backoff even when it is shorter; "0" means retry
          // without waiting.
          if (auto named = parse_retry_after(*header)) wait = *named;
        }
      }
    }  // a response that is retried is dropped here, unread
    config.clock->sleep_for(wait);
  }
}

std::string read_error_text(http::HttpResponse& response) {
  auto body = response.read_prefix(kMaxErrorBody);
  // A body that can't be read becomes empty text, which isn't JSON, so error_from_body falls back
  // to the status line.
  if (!body) return {};
  return http::decode_body_text(*body, response.header("content-type"));
}

Error error_from_body(std::string_view text, int status, std::string_view label) {
  if (auto parsed = json::parse(text)) {
    // The provider's own message is preferred. JSON without a string at error.message falls
    // through to the status, just like a body that isn't JSON.
    if (const std::string* message = parsed->get("error").get("message").as_string()) {
      return tool_error(ToolError::kOther, fmt::format("{}: {}", label, *message));
    }
  }
  auto reason = http::status_reason(status);
  return tool_error(ToolError::kOther, fmt::format("{}: HTTP {} {}", label, status,
                                                   reason ? *reason : "<unknown status code>"));
}

Error read_error_body(http::HttpResponse& response, std::string_view label) {
  return error_from_body(read_error_text(response), response.status(), label);
}

}  // namespace pelr::providers
