/*
 * Performs HTTP exchanges with curl on the calling thread. HttpClient::send checks the request,
 * then an Exchange borrows a multi handle from the client and drives the transfer until the
 * response headers are complete. The HttpResponse returned owns that Exchange; read_body or
 * read_prefix, of which one call in total is allowed, drives the rest and feeds the body to a
 * sink. Curl's callbacks change the Exchange's state while drive loops over it. Destroying the
 * response gives the multi handle back, with its open connections, for a later request.
 */
#include "providers/http/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "providers/http/ascii.h"
#include "providers/http/http_error.h"
#include "providers/http/limit_text.h"
#include "providers/http/request_check.h"

namespace pelr::providers::http {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Multi handles kept for reuse; each holds the connections of its last
// exchanges.
constexpr std::size_t kMaxIdleTransferSets = 8;
// The cap also keeps a very long time limit within the int that curl_multi_poll takes. Data or a
// wakeup ends a poll sooner.
constexpr long kMaxPollMilliseconds = 1000;
// Body bytes held while nobody reads the body yet (they came with the
// headers). Past this the transfer pauses: a compressed reply may inflate a
// thousandfold, so nothing may pile up before the reader's own bound applies.
constexpr std::size_t kMaxHeldBody = 1024 * 1024;

// read_prefix stops the body with this once it has enough.
enum class BodyLimit { kReached };

// curl's global set-up must happen once before handles are made; call_once makes threads that
// arrive together wait for it.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The end is also stripped of CR and LF because curl passes header lines with their line ending.
std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

// One request and its response: a curl easy handle driven through a multi
// handle on the calling thread, so the loop can enforce the header and
// silence limits itself and the body's consumer runs inside the transfer
// (back-pressure: nothing more is read until it returns).
class Exchange {
 public:
  Exchange(std::shared_ptr<HttpClient> client)
      : client_(std::move(client)),
        multi_(static_cast<CURLM*>(client_->acquire_transfer_set())),
        easy_(curl_easy_init()) {}

  // The order matters: the easy handle leaves the multi handle before it is destroyed, the lists
  // are freed after the handle that points to them, and the multi handle goes back last, with
  // nothing attached.
  ~Exchange() {
    if (easy_ != nullptr) {
      if (attached_) curl_multi_remove_handle(multi_, easy_);
      curl_easy_cleanup(easy_);
    }
    curl_slist_free_all(header_list_);
    curl_slist_free_all(resolve_list_);
    client_->release_transfer_set(multi_);
  }

  // Curl holds `this` as the data of its callbacks, so an Exchange must stay at one address;
  // HttpResponse moves the pointer to it instead.
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Returns as soon as the final headers are in, whatever the status code. If the transfer also
  // fails in that same round, the call still succeeds and read_body reports the failure.
  Result<void> start(const HttpRequest& request, bool loopback, std::optional<EndTime> end) {
    if (multi_ == nullptr || easy_ == nullptr) {
      return fail(HttpError::kTransport, "the HTTP client could not be set up");
    }
    // An empty buffer lets transfer_error tell whether curl wrote a message of its own.
    error_buffer_[0] = '\0';
    curl_easy_setopt(easy_, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back to the caller as a plain 3xx response, so the request's headers are
    // not carried on to another address.
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(client_->connect_timeout().count()));
    // Keeps curl from using signals for its timeouts, which does not work in a program with
    // several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Exchange::on_header);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Exchange::on_write);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    // Curl calls on_progress only when this is switched off.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Exchange::on_progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    // A proxy could not reach a server on this machine's own loopback address, so none is used.
    if (loopback) curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    // Pins the host to a given address on each listed port and takes the certificate authorities
    // from the route's file. Proxies are bypassed because a proxy would resolve the name itself.
    if (const auto& route = client_->test_route()) {
      for (int port : route->ports) {
        resolve_list_ = curl_slist_append(
            resolve_list_, fmt::format("{}:{}:{}", route->host, port, route->address).c_str());
      }
      curl_easy_setopt(easy_, CURLOPT_RESOLVE, resolve_list_);
      curl_easy_setopt(easy_, CURLOPT_CAINFO, route->ca_file.c_str());
      curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    }

    for (const auto& [name, value] : request.headers) {
      header_list_ = curl_slist_append(header_list_, (name + ": " + value).c_str());
    }
    // A large body would otherwise wait for "100 Continue" first.
    header_list_ = curl_slist_append(header_list_, "Expect:");
    // Curl keeps the pointer and does not copy the list, so the list is freed in the destructor.
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, header_list_);

    // The size must be set before the copy is made; otherwise curl would measure the body up to
    // its first zero byte.
    if (request.body) {
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body->size()));
      curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, request.body->c_str());
    }
    // Setting a body already makes curl send a POST, so POST with a body needs nothing here. Other
    // cases replace just the method word: DELETE without a body runs as a GET that says DELETE.
    if (request.method == "GET") {
      curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    } else if (request.method != "POST" || !request.body) {
      curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
      return fail(HttpError::kTransport, "the HTTP client could not start the request");
    }
    attached_ = true;
    deadline_ = Clock::now() + client_->timeout();
    end_ = end;
    // Body bytes that arrive in the same round as the headers are kept by on_write until read_body
    // runs.
    auto driven = drive([this] { return headers_done_; });
    if (!driven) return driven;
    if (!headers_done_) {
      if (result_ != CURLE_OK) return fail(transfer_error());
      return fail(HttpError::kTransport, "the server closed the connection without a response");
    }
    return {};
  }

  int status() const { return static_cast<int>(status_); }

  // With repeated headers the first one wins. The view points into headers_ and is valid as long
  // as this Exchange.
  std::optional<std::string_view> header(std::string_view name) const {
    std::string wanted = ascii_lowercase(name);
    for (const auto& [key, value] : headers_) {
      if (key == wanted) return value;
    }
    return std::nullopt;
  }

  Result<void> read_body(const ChunkSink& on_chunk, std::optional<EndTime> end) {
    if (body_taken_) return fail(HttpError::kTransport, "the response body was already read");
    body_taken_ = true;
    // The held bytes came first, so they are delivered before the transfer goes on.
    if (!pending_.empty()) {
      std::string first = std::move(pending_);
      pending_.clear();
      if (auto accepted = on_chunk(first); !accepted) return accepted;
    }
    // The time the caller let pass between the headers and this call does not count as silence of
    // the server.
    deadline_ = Clock::now() + client_->timeout();
    // The earlier end wins: with one second left from start, an end ten seconds away changes
    // nothing.
    if (end && (!end_ || end->at < end_->at)) end_ = end;
    // Must be set before the transfer resumes, because curl_easy_pause may call on_write before it
    // returns.
    consumer_ = &on_chunk;
    if (paused_) {
      // Resuming hands over what curl held back, through on_write.
      paused_ = false;
      curl_easy_pause(easy_, CURLPAUSE_CONT);
      if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
      if (consumer_error_) {
        consumer_ = nullptr;
        return fail(std::move(*consumer_error_));
      }
    }
    auto driven = drive([] { return false; });
    consumer_ = nullptr;
    // Looked at before result_: when the sink refuses a chunk, curl merely reports a write error,
    // and the sink's own error is the real cause.
    if (consumer_error_) return fail(std::move(*consumer_error_));
    if (!driven) return driven;
    if (result_ != CURLE_OK) return fail(transfer_error());
    return {};
  }

 private:
  // Runs the transfer until `done()` holds or the transfer ends; fails only
  // when a time limit passes, the client is stopped or curl itself breaks
  // down.
  template <class Done>
  Result<void> drive(Done done) {
    // A stop wakes the poll below, so the exchange ends now rather than at
    // its next byte or time limit.
    const std::stop_token& stop = client_->stop();
    // Being local, the callback is unregistered before drive returns, so a later stop cannot wake
    // a multi handle that another exchange has borrowed.
    std::stop_callback wake(stop, [this] { curl_multi_wakeup(multi_); });
    while (!finished_ && !done()) {
      if (stop.stop_requested()) return fail(HttpError::kStopped, "the request was stopped");
      int running = 0;
      CURLMcode code = curl_multi_perform(multi_, &running);
      if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
      if (code != CURLM_OK) return fail(HttpError::kTransport, curl_multi_strerror(code));
      collect_finished();
      // Checked ahead of the time limits, so an answer completed in this round counts even if a
      // limit has just passed.
      if (finished_ || done()) break;
      auto now = Clock::now();
      if (end_ && now >= end_->at) {
        return fail(HttpError::kPastEnd, fmt::format("no complete answer from the server within {}",
                                                     describe_limit(end_->span)));
      }
      if (now >= deadline_) return fail(HttpError::kTimeout, time_out_text());
      auto wake = end_ ? std::min(deadline_, end_->at) : deadline_;
      // The cast rounds down, so the extra millisecond avoids polling with zero: 0.4 ms left gives
      // 0 + 1 = 1 instead of a busy loop.
      auto left = std::chrono::duration_cast<milliseconds>(wake - now).count() + 1;
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::min(left, kMaxPollMilliseconds)),
                      nullptr);
    }
    return {};
  }

  // The end of a transfer shows up in the multi handle's message queue, not in the return value of
  // curl_multi_perform.
  void collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
        finished_ = true;
        result_ = message->data.result;
      }
    }
  }

  std::string time_out_text() const {
    if (!headers_done_) {
      return fmt::format("no response from the server within {}",
                         describe_limit(client_->timeout()));
    }
    return fmt::format("the response stalled: nothing received for {}",
                       describe_limit(client_->timeout()));
  }

  // Prefers curl's detailed message to the general text for the code. Time-outs and failures to
  // connect get their own variants so that callers can tell them from other breakdowns.
  Error transfer_error() const {
    std::string text = error_buffer_[0] != '\0' ? std::string(error_buffer_)
                                                : std::string(curl_easy_strerror(result_));
    switch (result_) {
      case CURLE_OPERATION_TIMEDOUT:
        return Error(HttpError::kTimeout, std::move(text));
      case CURLE_COULDNT_CONNECT:
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
        return Error(HttpError::kConnect, std::move(text));
      default:
        return Error(HttpError::kTransport, std::move(text));
    }
  }

  // Returning a number other than the length received would make curl abort the transfer.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    std::size_t length = size * count;
    exchange->take_header_line(std::string_view(data, length));
    return length;
  }

  void take_header_line(std::string_view line) {
    if (headers_done_) return;  // trailers after the body
    if (line.starts_with("HTTP/")) {
      headers_.clear();  // a new status line: an interim 1xx response came first
      return;
    }
    std::string_view trimmed = trim_ows(line);
    // The blank line ends a header block. After an interim 1xx block headers_done_ stays false,
    // and the next status line clears what was gathered.
    if (trimmed.empty()) {
      long code = 0;
      curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
      if (code >= 200) {
        status_ = code;
        headers_done_ = true;
      }
      return;
    }
    std::size_t colon = trimmed.find(':');
    if (colon == std::string_view::npos) return;
    headers_.emplace_back(ascii_lowercase(trimmed.substr(0, colon)),
                          std::string(trim_ows(trimmed.substr(colon + 1))));
  }

  // Every byte of the request that leaves counts as activity: a large body
  // on a slow line takes longer than the silence limit to send, yet is alive.
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* exchange = static_cast<Exchange*>(self);
    // `sent` is a running total, so the deadline moves only when it grows; progress calls without
    // new bytes leave the silence limit running.
    if (sent > exchange->sent_) {
      exchange->sent_ = sent;
      exchange->deadline_ = Clock::now() + exchange->client_->timeout();
    }
    return 0;
  }

  static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    std::size_t length = size * count;
    if (exchange->consumer_ == nullptr) {
      // Body bytes that came with the headers wait for read_body; beyond a
      // small amount curl keeps them, paused, and reads no further.
      if (exchange->pending_.size() + length > kMaxHeldBody) {
        // The refused chunk is not stored, because curl keeps it and delivers it again on
        // resuming. With 1,040,000 bytes held, a chunk of 16,384 makes 1,056,384, above the limit
        // of 1,048,576, and pauses.
        exchange->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
      }
      exchange->pending_.append(data, length);
      return length;
    }
    try {
      auto accepted = (*exchange->consumer_)(std::string_view(data, length));
      // Set after the sink returns, so the time the sink takes is not charged to the server.
      exchange->deadline_ = Clock::now() + exchange->client_->timeout();
      if (!accepted) {
        exchange->consumer_error_ = std::move(accepted.error());
        return 0;  // aborts the transfer
      }
    } catch (...) {
      // Never let an exception cross curl's C frames; drive() rethrows it.
      exchange->thrown_ = std::current_exception();
      return 0;
    }
    return length;
  }

  // Declared before multi_ because members are initialised in this order and multi_ is acquired
  // through the client.
  std::shared_ptr<HttpClient> client_;
  CURLM* multi_;
  CURL* easy_;
  curl_slist* header_list_ = nullptr;
  curl_slist* resolve_list_ = nullptr;
  bool attached_ = false;
  char error_buffer_[CURL_ERROR_SIZE];
  Clock::time_point deadline_;  // the end of the silence allowed
  // Unlike deadline_, this is not moved by activity; read_body can bring it forward but not push
  // it back.
  std::optional<EndTime> end_;
  curl_off_t sent_ = 0;
  bool headers_done_ = false;
  bool finished_ = false;
  bool body_taken_ = false;
  bool paused_ = false;
  CURLcode result_ = CURLE_OK;
  long status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string pending_;
  // Borrowed from the caller of read_body; while it is null, on_write holds the bytes back.
  const ChunkSink* consumer_ = nullptr;
  std::optional<Error> consumer_error_;
  std::exception_ptr thrown_;
};

// The span is kept beside the moment so that the error message can name the limit.
EndTime EndTime::after(milliseconds span) {
  return {Clock::now() + span, span};
}

HttpClient::HttpClient(milliseconds connect_timeout, milliseconds timeout)
    : connect_timeout_(connect_timeout), timeout_(timeout) {}

// The client has to live in a shared_ptr, because send calls shared_from_this to keep it alive for
// the Exchange.
std::shared_ptr<HttpClient> HttpClient::create(milliseconds connect_timeout, milliseconds timeout) {
  init_curl_once();
  return std::shared_ptr<HttpClient>(new HttpClient(connect_timeout, timeout));
}

// Needs no lock: each Exchange owns a share of the client, so none can still be using a set here.
HttpClient::~HttpClient() {
  for (void* set : idle_sets_) curl_multi_cleanup(static_cast<CURLM*>(set));
}

// Hands a set to one exchange at a time, the most recently returned first. A failed
// curl_multi_init gives null, which start reports as an error.
void* HttpClient::acquire_transfer_set() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_sets_.empty()) {
      void* set = idle_sets_.back();
      idle_sets_.pop_back();
      return set;
    }
  }
  return curl_multi_init();
}

void HttpClient::release_transfer_set(void* set) {
  if (set == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    if (idle_sets_.size() < kMaxIdleTransferSets) {
      idle_sets_.push_back(set);
      return;
    }
  }
  // Reached when enough sets are idle already; the cleanup closes this set's connections and runs
  // outside the lock so that other threads need not wait.
  curl_multi_cleanup(static_cast<CURLM*>(set));
}

Result<HttpResponse> HttpClient::send(const HttpRequest& request, std::optional<EndTime> end) {
  auto checked = check_request(request);
  if (!checked) return fail(checked.error());
  auto exchange = std::make_unique<Exchange>(shared_from_this());
  if (auto started = exchange->start(request, checked->loopback, end); !started) {
    return fail(started.error());
  }
  return HttpResponse(std::move(exchange));
}

HttpResponse::HttpResponse(std::unique_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&&) noexcept = default;
// Defaulted here because deleting the Exchange needs its full definition.
HttpResponse::~HttpResponse() = default;

int HttpResponse::status() const {
  return exchange_->status();
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  return exchange_->header(name);
}

Result<void> HttpResponse::read_body(const ChunkSink& on_chunk, std::optional<EndTime> end) {
  return exchange_->read_body(on_chunk, end);
}

// Gives the whole body when it is shorter than the limit. With a limit of 10 and chunks of 6 and 8
// bytes, it takes 6, then 4, and stops the transfer by failing with kReached, which is not passed
// on as an error.
Result<std::string> HttpResponse::read_prefix(std::size_t limit) {
  std::string text;
  auto read = exchange_->read_body(
      [&](std::string_view chunk) -> Result<void> {
        text.append(chunk.substr(0, limit - text.size()));
        if (text.size() >= limit) return fail(BodyLimit::kReached, "");
        return {};
      },
      std::nullopt);
  if (!read && !read.error().is(BodyLimit::kReached)) return fail(read.error());
  return text;
}

}  // namespace pelr::providers::http
