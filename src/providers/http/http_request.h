#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelr::providers::http {

// One prepared HTTP request. It holds its body in memory, so it can be sent
// again unchanged (the retries of a model call send the same request).
struct HttpRequest {
  std::string method;  // "GET", "POST" or "DELETE"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
};

}  // namespace pelr::providers::http
