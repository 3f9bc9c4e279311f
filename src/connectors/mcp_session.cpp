/*
 * Speaks JSON-RPC over HTTP to one MCP server for the length of a session. open sends initialize,
 * checks the protocol version and sends the initialized notification before it hands the session
 * out. list_tools and call_tool go through request, which leaves sending and parsing to exchange
 * and redacts its failures. post adds the session id and protocol version learned at the start. A
 * Budget passed by reference counts time and bytes over the exchanges of one operation. The
 * destructor ends the session with a DELETE.
 */
#include "connectors/mcp_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "base/app_version.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "providers/http/ascii.h"
#include "providers/http/credential_redaction.h"
#include "providers/http/http_error.h"
#include "providers/http/limit_text.h"

namespace pelr::connectors {

namespace http = providers::http;
using std::chrono::milliseconds;

namespace {

// The versions accepted from the server in open, whichever one this client offered.
constexpr std::array kSpokenVersions{"2025-11-25", "2025-06-18", "2025-03-26"};
constexpr std::size_t kErrorExcerpt = 300;

// Stops reading a stream once the awaited answer has arrived.
enum class StreamEnd { kAnswered };

Error failed(std::string description) {
  return Error(McpSessionError::kFailed, std::move(description));
}

// The answer to request `id` among one JSON-RPC message or a batch of them.
const json::Value* find_answer(const json::Value& message, std::uint64_t id) {
  // A batch is searched in order and the first match wins; notifications and answers to other ids
  // in it are passed over.
  if (message.is_array()) {
    for (const json::Value& item : *message.as_array()) {
      if (const json::Value* found = find_answer(item, id)) return found;
    }
    return nullptr;
  }
  if (!message.is_object() || message.get("id").as_u64() != id) return nullptr;
  // A matching id is not enough: a request sent by the server may carry the same number. Only a
  // message with a result or an error that is not null counts as an answer.
  if (message.get("result").is_null() && message.get("error").is_null()) return nullptr;
  return &message;
}

Result<json::Value> answer_result(const json::Value& answer) {
  const json::Value& error = answer.get("error");
  // An error takes precedence over a result if the answer holds both.
  if (!error.is_null()) {
    const std::string* text = error.get("message").as_string();
    auto code = error.get("code").as_i64();
    return fail(failed(fmt::format("the server answered with error {}: {}",
                                   code ? fmt::format("{}", *code) : std::string("(no code)"),
                                   text ? *text : std::string("(no message)"))));
  }
  return answer.get("result");
}

// Splits an event stream into events and hands each event's data on.
class EventStreamReader {
 public:
  template <class OnData>
  Result<void> feed(std::string_view chunk, OnData&& on_data) {
    // Chunks may end anywhere, even inside a line, so text is collected here and only lines closed
    // by a newline are handled. The chunks "data: {" and "}\n\n" together give one event with the
    // data "{}".
    buffer_.append(chunk);
    std::size_t start = 0;
    for (;;) {
      std::size_t end = buffer_.find('\n', start);
      if (end == std::string::npos) break;
      std::string_view line(buffer_.data() + start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // A blank line ends an event. Without collected data there is nothing to hand on, so
      // repeated blank lines do no harm.
      if (line.empty()) {
        if (!data_.empty()) {
          std::string data = std::move(data_);
          data_.clear();
          // This return skips the erase below, leaving handled lines in buffer_; the reader must
          // not be fed again after on_data has failed.
          if (auto ok = on_data(data); !ok) return ok;
        }
        continue;
      }
      // Other fields and comment lines are ignored. Several data lines in one event are joined
      // with newlines, so "data: a" and "data: b" give "a\nb"; only one space after the colon is
      // dropped.
      if (line.substr(0, 5) == "data:") {
        std::string_view value = line.substr(5);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (!data_.empty()) data_.push_back('\n');
        data_.append(value);
      }
    }
    // Drops the handled lines and keeps the unfinished one for the next chunk.
    buffer_.erase(0, start);
    return {};
  }

 private:
  std::string buffer_;
  // Data of the event being read. An event the stream ends without a closing blank line stays here
  // and is not delivered.
  std::string data_;
};

}  // namespace

McpSession::McpSession(McpEndpoint endpoint, McpLimits limits, std::optional<http::TestRoute> route)
    : endpoint_(std::move(endpoint)), limits_(limits), route_(std::move(route)) {}

McpSession::~McpSession() {
  release();
}

Result<std::shared_ptr<McpSession>> McpSession::open(McpEndpoint endpoint, McpLimits limits,
                                                     std::optional<http::TestRoute> route) {
  std::shared_ptr<McpSession> session(
      new McpSession(std::move(endpoint), limits, std::move(route)));
  // One budget covers both initialize and the notification after it, so together they must finish
  // within limits.startup.
  Budget budget{Clock::now() + limits.startup, limits.startup, limits.max_answer};
  json::Value params =
      json::Object{{"protocolVersion", std::string(kMcpProtocolVersion)},
                   {"capabilities", json::Object{}},
                   {"clientInfo", json::Object{{"name", "pellarion-mcp-client"},
                                               {"version", std::string(base::kAppVersion)}}}};
  auto result = session->request("initialize", std::move(params), budget);
  // On this and the later failures the session is destroyed, and if the server had already given
  // it an id, the destructor still ends it.
  if (!result) return fail(std::move(result.error()));
  const std::string* version = result->get("protocolVersion").as_string();
  if (!result->is_object() || version == nullptr) {
    return fail(failed("the server's answer to initialize is not an initialize result"));
  }
  if (std::find(kSpokenVersions.begin(), kSpokenVersions.end(), *version) ==
      kSpokenVersions.end()) {
    // The version text comes from the server and is put into a message outside request(), so it
    // has to be redacted here.
    return fail(failed(session->redacted(fmt::format(
        "the server agreed on no protocol version this client speaks (it offered {})", *version))));
  }
  // Set before the notification so that post sends the version header with it; initialize itself
  // goes out without one.
  session->protocol_version_ = *version;
  if (auto sent = session->notify("notifications/initialized", budget); !sent) {
    return fail(std::move(sent.error()));
  }
  return session;
}

Result<std::vector<json::Value>> McpSession::list_tools() {
  // Shared by the pages: the deadline and the byte limit hold for the whole listing, not for one
  // page.
  Budget budget{Clock::now() + limits_.listing, limits_.listing, limits_.max_answer};
  std::vector<json::Value> tools;
  std::optional<std::string> cursor;
  std::set<std::string> seen;
  for (;;) {
    json::Object params;
    if (cursor) params.push_back({"cursor", *cursor});
    auto result = request("tools/list", std::move(params), budget);
    if (!result) return fail(std::move(result.error()));
    const json::Array* page = result->get("tools").as_array();
    if (page == nullptr) return fail(failed("the server's answer to tools/list holds no tools"));
    for (const json::Value& tool : *page) {
      // One unnamed tool fails the whole listing, so callers can rely on a string name in the
      // tools they receive.
      if (tool.get("name").as_string() == nullptr) {
        return fail(failed("the server listed a tool without a name"));
      }
      tools.push_back(tool);
    }
    const std::string* next = result->get("nextCursor").as_string();
    // A missing cursor, or one that is not a string, marks the last page.
    if (next == nullptr) return tools;
    // A server that hands out cursors a, b, a would keep this loop going in circles; the second a
    // ends it with an error.
    if (!seen.insert(*next).second) return fail(failed("the server repeated its page cursor"));
    cursor = *next;
  }
}

Result<json::Value> McpSession::call_tool(const std::string& name, const json::Value& arguments) {
  json::Object params{{"name", name}};
  // Arguments that are not an object, null among them, are left out of the request.
  if (arguments.is_object()) params.push_back({"arguments", arguments});
  // A tool may run for a long time, so there is no overall deadline. In post the remaining time is
  // then far above limits_.silence, and the smaller value, the silence limit, goes to the client.
  Budget budget{Clock::time_point::max(), limits_.silence, limits_.max_answer};
  return request("tools/call", std::move(params), budget);
}

std::shared_ptr<http::HttpClient> McpSession::client_for(milliseconds limit) const {
  // A new client is made for each request because the limit differs: it is whatever remains of the
  // budget at that moment.
  auto client = http::HttpClient::create(limit, limit);
  if (route_) client->set_test_route(*route_);
  return client;
}

std::string McpSession::redacted(std::string_view text) const {
  return http::redact_secrets(text, http::header_credentials(endpoint_.headers));
}

Result<http::HttpResponse> McpSession::post(const std::string& body, const Budget& budget) {
  // The cast cuts off fractions of a millisecond, so less than one millisecond left already counts
  // as run out.
  auto remaining = std::chrono::duration_cast<milliseconds>(budget.deadline - Clock::now());
  if (remaining.count() <= 0) {
    return fail(failed(fmt::format("no answer within {}", http::describe_limit(budget.limit))));
  }
  // With a 10 s limit of which 6 s are used, the request gets 4 s. The error texts still name the
  // full 10 s, the limit that was set for the operation.
  remaining = std::min(remaining, budget.limit);
  http::HttpRequest request{"POST", endpoint_.url, {}, body};
  request.headers = {{"Content-Type", "application/json"},
                     {"Accept", "application/json, text/event-stream"}};
  if (session_id_) request.headers.emplace_back("Mcp-Session-Id", *session_id_);
  if (protocol_version_) request.headers.emplace_back("MCP-Protocol-Version", *protocol_version_);
  for (const auto& header : endpoint_.headers) request.headers.push_back(header);

  auto response = client_for(remaining)->send(request);
  if (!response) {
    if (response.error().is(http::HttpError::kTimeout)) {
      return fail(failed(fmt::format("no answer within {}", http::describe_limit(budget.limit))));
    }
    return fail(failed(redacted(response.error().message())));
  }
  int status = response->status();
  // Stopping at a redirect means the configured headers, which may hold credentials, are not sent
  // on to another address from here.
  if (status >= 300 && status < 400) {
    return fail(failed(fmt::format(
        "the server answered with a redirect (HTTP {}), which is not followed", status)));
  }
  if (status < 200 || status >= 300) {
    auto excerpt = response->read_prefix(kErrorExcerpt);
    // An error body that cannot be read is treated like an empty one, and the message then gives
    // the status alone.
    std::string text = excerpt ? redacted(*excerpt) : std::string();
    return fail(failed(text.empty()
                           ? fmt::format("the server answered HTTP {}", status)
                           : fmt::format("the server answered HTTP {}: {}", status, text)));
  }
  return std::move(*response);
}

Result<json::Value> McpSession::request(std::string_view method, json::Value params,
                                        Budget& budget) {
  // The server writes much of what a failure says (its error message, its
  // content type, its protocol version): any of it may quote the token.
  auto answered = exchange(method, std::move(params), budget);
  if (!answered) return fail(answered.error().with_message(redacted(answered.error().message())));
  return answered;
}

Result<json::Value> McpSession::exchange(std::string_view method, json::Value params,
                                         Budget& budget) {
  // Ids start afresh for no request within a session, so a late answer to an earlier request
  // cannot pass for this one.
  const std::uint64_t id = ++next_id_;
  json::Value message = json::Object{{"jsonrpc", "2.0"},
                                     {"id", id},
                                     {"method", std::string(method)},
                                     {"params", std::move(params)}};
  auto response = post(json::write(message), budget);
  if (!response) return fail(std::move(response.error()));
  // The first id the server sends is kept for good. It is stored before the body is read, so the
  // session can be ended even if the answer turns out unusable.
  if (!session_id_) {
    if (auto id_header = response->header("mcp-session-id")) session_id_ = std::string(*id_header);
  }

  // Media types ignore case and may carry parameters, hence the lowercase copy and the prefix
  // tests: "Application/JSON; charset=utf-8" is accepted.
  const std::string type = http::ascii_lowercase(response->header("content-type").value_or(""));
  const bool stream = type.starts_with("text/event-stream");
  if (!stream && !type.starts_with("application/json")) {
    return fail(failed(fmt::format("the server did not answer as an MCP server (it sent {})",
                                   type.empty() ? std::string("no content type") : type)));
  }

  std::string body;
  std::optional<json::Value> answer;
  EventStreamReader events;
  auto read = response->read_body([&](std::string_view chunk) -> Result<void> {
    // Compared before subtracting, so bytes_left cannot drop below zero. What remains carries over
    // to the next exchange on the same budget.
    if (chunk.size() > budget.bytes_left) {
      return fail(failed(fmt::format("the server's answer is larger than {} MiB",
                                     limits_.max_answer / (1024 * 1024))));
    }
    budget.bytes_left -= chunk.size();
    // Checked for each chunk, because a server that keeps sending small pieces could otherwise
    // outlast the deadline.
    if (Clock::now() > budget.deadline) {
      return fail(failed(fmt::format("no answer within {}", http::describe_limit(budget.limit))));
    }
    if (!stream) {
      body.append(chunk);
      return {};
    }
    return events.feed(chunk, [&](const std::string& data) -> Result<void> {
      auto parsed = json::parse(data);
      if (!parsed) return {};  // not a JSON-RPC message: nothing this client awaits
      if (const json::Value* found = find_answer(*parsed, id)) {
        answer = *found;
        // Returning a failure is how the callback stops read_body. Without it, a stream the server
        // keeps open after answering would hold the call until a limit ran out.
        return fail(StreamEnd::kAnswered, "");
      }
      return {};
    });
  });
  // kAnswered is the success case of a stream. Failures made by the callback already have their
  // final text and pass through; the others are reworded below.
  if (!read && !read.error().is(StreamEnd::kAnswered)) {
    if (read.error().is(http::HttpError::kTimeout)) {
      return fail(failed(fmt::format("no answer within {}", http::describe_limit(budget.limit))));
    }
    if (read.error().is(McpSessionError::kFailed)) return fail(std::move(read.error()));
    return fail(failed(redacted(read.error().message())));
  }
  if (!stream) {
    auto parsed = json::parse(body);
    if (!parsed) {
      return fail(
          failed(fmt::format("the server's answer is not JSON: {}", parsed.error().message())));
    }
    if (const json::Value* found = find_answer(*parsed, id)) answer = *found;
  }
  // Reached when a stream ended, or a JSON body was read, without a message that answers this id.
  if (!answer) {
    return fail(failed(fmt::format("the server did not answer the {} request", method)));
  }
  return answer_result(*answer);
}

Result<void> McpSession::notify(std::string_view method, Budget& budget) {
  json::Value message = json::Object{{"jsonrpc", "2.0"}, {"method", std::string(method)}};
  auto response = post(json::write(message), budget);
  // post has already redacted its error texts, so notify can pass them on without going through
  // request.
  if (!response) return fail(std::move(response.error()));
  // Whatever the server sends with its acceptance is not needed.
  (void)response->read_prefix(0);
  return {};
}

void McpSession::release() {
  // Without a session id the server holds no session to end, as when initialize failed before one
  // was received.
  if (!session_id_) return;
  http::HttpRequest request{"DELETE", endpoint_.url, {}, std::nullopt};
  request.headers = {{"Mcp-Session-Id", *session_id_}};
  if (protocol_version_) request.headers.emplace_back("MCP-Protocol-Version", *protocol_version_);
  for (const auto& header : endpoint_.headers) request.headers.push_back(header);
  // The outcome is ignored because a destructor has nobody to report it to. Dropping the last
  // reference to a session can therefore wait on the network, with limits_.release as the client's
  // limit.
  if (auto response = client_for(limits_.release)->send(request)) (void)response->read_prefix(0);
}

}  // namespace pelr::connectors
