#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "providers/http/http_request.h"

namespace pelr::providers::http {

class Exchange;
class HttpResponse;

// For tests only: reach `host` on each of `ports` at `address` instead of
// resolving the name, and trust the certificate in `ca_file` (PEM) in place of the
// system's store. Nothing in a normal run sets it; it lets a test serve an
// https address that passes every address rule from a loopback server.
struct TestRoute {
  std::string host;
  std::vector<int> ports;
  std::string address;  // e.g. "127.0.0.1"
  std::string ca_file;
};

// When an exchange must be over: a moment on the steady clock that the caller
// fixes before its first send, so everything it does from then on counts
// against it (retries and their waits, the wait for the headers, the body).
// Past it the exchange fails with HttpError::kPastEnd, "no complete answer
// from the server within {span}". A value; any thread.
struct EndTime {
  std::chrono::steady_clock::time_point at;
  std::chrono::milliseconds span;  // the time allowed, counted to `at`

  // The end `span` from now.
  static EndTime after(std::chrono::milliseconds span);
};

// Receives one chunk of a response body. An error stops the transfer and is
// what `read_body` returns, unchanged.
using ChunkSink = std::function<Result<void>(std::string_view chunk)>;

// An HTTP client over libcurl: HTTPS verified against the system's trust
// store, HTTP/2 where the server offers it, proxies from the environment
// (http_proxy, https_proxy, no_proxy; never for loopback hosts), no redirects
// followed, and its connections kept for reuse between requests. It asks for
// compressed replies and hands every reader the decompressed bytes, so the
// bound a reader keeps counts what the reply inflates to; before anyone reads
// a body, at most 1 MiB of it is held (the transfer pauses beyond that).
//
// Time limits: `connect_timeout` bounds opening a connection; `timeout` bounds
// every silence of the exchange: no byte of the request sent and no byte of
// the response received for that long (so a large upload on a slow line is
// not cut while it moves, and the wait for the headers counts from the last
// byte sent). A reply that keeps streaming is cut only at an end time
// (EndTime) given to `send` or to `read_body`.
//
// Stopping: once the token given to `set_stop` is requested, every exchange
// of the client ends at once, whatever it is waiting for, and fails with
// HttpError::kStopped, "the request was stopped".
//
// Thread-safe: any number of threads may send at once; each exchange uses its
// own transfer. Held through a shared_ptr (exchanges keep it alive).
class HttpClient : public std::enable_shared_from_this<HttpClient> {
 public:
  static std::shared_ptr<HttpClient> create(std::chrono::milliseconds connect_timeout,
                                            std::chrono::milliseconds timeout);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends `request` and returns once the response headers have arrived, with
  // the body unread; the exchange, body included, must be over by `end` when
  // given. Fails with an HttpError: kInvalidRequest before anything is sent
  // (see check_request), kTimeout, kPastEnd, kConnect, kTransport or kStopped.
  Result<HttpResponse> send(const HttpRequest& request, std::optional<EndTime> end = {});

  std::chrono::milliseconds connect_timeout() const { return connect_timeout_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

  // Test-only routing (see TestRoute); set before the first send.
  void set_test_route(TestRoute route) { test_route_ = std::move(route); }
  const std::optional<TestRoute>& test_route() const { return test_route_; }

  // Ends the client's exchanges once `stop` is requested; set before the
  // first send.
  void set_stop(std::stop_token stop) { stop_ = std::move(stop); }
  const std::stop_token& stop() const { return stop_; }

 private:
  friend class Exchange;
  HttpClient(std::chrono::milliseconds connect_timeout, std::chrono::milliseconds timeout);
  void* acquire_transfer_set();
  void release_transfer_set(void* set);

  std::chrono::milliseconds connect_timeout_;
  std::chrono::milliseconds timeout_;
  std::optional<TestRoute> test_route_;
  std::stop_token stop_;
  std::mutex mutex_;              // guards idle_sets_
  std::vector<void*> idle_sets_;  // curl multi handles, each with its connection cache
};

// A response whose headers have arrived. Its body is read at most once, by
// `read_body` or `read_prefix`; dropping the response without reading the
// body abandons the exchange and closes its connection. Move-only; used by
// one thread at a time.
class HttpResponse {
 public:
  HttpResponse(HttpResponse&&) noexcept;
  HttpResponse& operator=(HttpResponse&&) noexcept;
  ~HttpResponse();

  int status() const;
  // The first value of the header `name`, matched without regard to case.
  std::optional<std::string_view> header(std::string_view name) const;

  // Streams the body to `on_chunk`, one chunk at a time, on the calling
  // thread; the next chunk is not read before `on_chunk` returns. The body
  // must be over by the earlier of `end` and the end given to `send`. Fails
  // with on_chunk's error, HttpError::kTimeout when the body falls silent for
  // the client's time-out, HttpError::kPastEnd when the end time passes,
  // HttpError::kStopped, or HttpError::kTransport.
  Result<void> read_body(const ChunkSink& on_chunk, std::optional<EndTime> end = {});

  // The first `limit` bytes of the body (all of it when shorter); the rest is
  // not read.
  Result<std::string> read_prefix(std::size_t limit);

 private:
  friend class HttpClient;
  explicit HttpResponse(std::unique_ptr<Exchange> exchange);
  std::unique_ptr<Exchange> exchange_;
};

}  // namespace pelr::providers::http
