#include "providers/http/test_route.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace pelr::providers::http {

std::optional<TestRoute> read_test_route(std::string_view text) {
  std::array<std::string_view, 3> parts;
  for (std::string_view& part : parts) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    part = text.substr(0, colon);
    text.remove_prefix(colon + 1);
  }
  TestRoute route{std::string(parts[0]), {}, std::string(parts[2]), std::string(text)};
  std::string_view ports = parts[1];
  while (!ports.empty()) {
    const std::size_t comma = std::min(ports.find(','), ports.size());
    const std::string_view digits = ports.substr(0, comma);
    int port = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || end != digits.data() + digits.size() || port <= 0) {
      return std::nullopt;
    }
    route.ports.push_back(port);
    ports.remove_prefix(std::min(comma + 1, ports.size()));
  }
  if (route.ports.empty() || route.ca_file.empty()) return std::nullopt;
  return route;
}

}  // namespace pelr::providers::http
