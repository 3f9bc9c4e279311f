#include "providers/http_config.h"

namespace pelr::providers {

HttpConfig new_http_config() {
  constexpr std::chrono::milliseconds kConnectTimeout{10'000};
  constexpr std::chrono::milliseconds kTimeout{120'000};
  return HttpConfig{
      kConnectTimeout,     kTimeout,     http::HttpClient::create(kConnectTimeout, kTimeout), 2,
      &base::real_clock(), ReplyBounds{}};
}

const HttpConfig& shared_http_config() {
  static const HttpConfig config = new_http_config();
  return config;
}

}  // namespace pelr::providers
