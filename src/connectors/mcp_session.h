#pragma once

// A Model Context Protocol client session over the streamable HTTP
// transport: JSON-RPC requests POSTed to one endpoint, each answered with a
// JSON body or an event stream; the server's Mcp-Session-Id and the agreed
// protocol version go with every later request. Redirects are never followed.
//
// Bounds: the start-up (initialize and the initialized notification) must end
// within `startup`, the tool listing (every page) within `listing`; what one
// listing reads is capped at `max_answer` bytes, as is any one answer. A tool
// call has no time limit of its own: only the transport's limits on opening a
// connection and on silence apply (`silence`), so an answer that keeps
// arriving is never cut.
//
// Failures are plain descriptions (the detail the caller puts after its own
// lead-in); no description ever holds a credential header's value.
//
// One session per call; used by one thread at a time. Dropping the last
// handle ends the session on the server (a DELETE, bounded, result ignored).

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "providers/http/http_client.h"

namespace pelr::connectors {

// The protocol revision this client announces.
inline constexpr std::string_view kMcpProtocolVersion = "2025-11-25";

struct McpLimits {
  std::chrono::milliseconds startup{10'000};
  std::chrono::milliseconds listing{30'000};
  std::size_t max_answer = 10 * 1024 * 1024;
  // The transport's wait for the response headers and for the next byte of
  // a tool call's answer (the shared HTTP settings' limit).
  std::chrono::milliseconds silence{120'000};
  std::chrono::milliseconds release{2'000};
};

struct McpEndpoint {
  std::string url;
  // The credential headers sent with every request (none, Authorization, or
  // one custom header).
  std::vector<std::pair<std::string, std::string>> headers;
};

// Errors of a session; the message is the description alone.
enum class McpSessionError { kFailed };

class McpSession {
 public:
  // Sends initialize and notifications/initialized within limits.startup.
  static Result<std::shared_ptr<McpSession>> open(McpEndpoint endpoint, McpLimits limits,
                                                  std::optional<providers::http::TestRoute> route);
  ~McpSession();
  McpSession(const McpSession&) = delete;
  McpSession& operator=(const McpSession&) = delete;

  // Every tool record of tools/list, page after page (nextCursor), in order:
  // a listing cut at the first page would hide tools the server offers. A
  // cursor the server hands out a second time ends the listing with an
  // error, since following it would page in a circle.
  Result<std::vector<json::Value>> list_tools();

  // The result of tools/call for `name`; `arguments` is sent only when it is
  // an object. No time limit of its own: the transport's limits only (see
  // above), and the answer is capped at `max_answer` bytes.
  Result<json::Value> call_tool(const std::string& name, const json::Value& arguments);

 private:
  McpSession(McpEndpoint endpoint, McpLimits limits,
             std::optional<providers::http::TestRoute> route);
  using Clock = std::chrono::steady_clock;

  // What one bounded exchange (the start-up, a listing, a tool call) may
  // still use. A tool call has no deadline (time_point::max()); its `limit`
  // is the transport's silence limit.
  struct Budget {
    Clock::time_point deadline;
    std::chrono::milliseconds limit;  // named in the time-out's description
    std::size_t bytes_left;
  };

  // One JSON-RPC request; its result member. Every failure's text is
  // redacted.
  Result<json::Value> request(std::string_view method, json::Value params, Budget& budget);
  Result<json::Value> exchange(std::string_view method, json::Value params, Budget& budget);
  Result<void> notify(std::string_view method, Budget& budget);
  Result<providers::http::HttpResponse> post(const std::string& body, const Budget& budget);
  std::shared_ptr<providers::http::HttpClient> client_for(std::chrono::milliseconds limit) const;
  // `text` with the credential header values cut out.
  std::string redacted(std::string_view text) const;
  void release();

  McpEndpoint endpoint_;
  McpLimits limits_;
  std::optional<providers::http::TestRoute> route_;
  std::optional<std::string> session_id_;
  std::optional<std::string> protocol_version_;
  std::uint64_t next_id_ = 0;
};

}  // namespace pelr::connectors
