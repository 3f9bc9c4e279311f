#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/clock.h"
#include "providers/http/http_client.h"

namespace pelr::providers {

// What one model call's reply may take: the bytes of text and tool arguments
// it carries, and the time from the first send to the reply's end (retries
// and their waits included). A server can stream for ever; these bound what
// it costs in memory and time.
struct ReplyBounds {
  std::size_t max_bytes = 4 * 1024 * 1024;
  std::chrono::milliseconds max_time{15 * 60 * 1000};
};

// The HTTP settings a client carries. `timeout` bounds every silence of the
// exchange (no byte sent or received for that long), never the whole
// exchange (see HttpClient); `reply_bounds` bound a model call's reply.
// `clock` times the waits between retries; it must outlive every call made
// with these settings (the real clock lives for the process). Copies share
// the one HttpClient.
struct HttpConfig {
  std::chrono::milliseconds connect_timeout;
  std::chrono::milliseconds timeout;
  std::shared_ptr<http::HttpClient> client;
  std::uint32_t max_retries;
  base::Clock* clock;
  ReplyBounds reply_bounds;
};

// {10 s, 120 s, a new HttpClient with those limits, 2 retries, the real clock,
// 4 MiB and 15 min per reply}.
HttpConfig new_http_config();

// One process-wide value made by new_http_config() on first use (concurrent
// first callers wait for the one build); for model listing and verification.
const HttpConfig& shared_http_config();

}  // namespace pelr::providers
