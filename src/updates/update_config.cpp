#include "updates/update_config.h"

#include <array>
#include <cstdlib>

namespace pelr::updates {

namespace {

#ifdef PELR_UPDATE_TEST_HOOKS
// "host:port:address:ca-file"; the file path is the rest and may hold colons.
std::optional<providers::http::TestRoute> test_route() {
  const char* value = std::getenv("PELLARION_TEST_UPDATE_ROUTE");
  if (value == nullptr) return std::nullopt;
  std::string_view text(value);
  std::array<std::string_view, 3> parts;
  for (std::string_view& part : parts) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    part = text.substr(0, colon);
    text.remove_prefix(colon + 1);
  }
  const int port = std::atoi(std::string(parts[1]).c_str());
  if (port <= 0 || text.empty()) return std::nullopt;
  return providers::http::TestRoute{std::string(parts[0]), port, std::string(parts[2]),
                                    std::string(text)};
}
#endif

}  // namespace

UpdateConfig compiled_update_config() {
  UpdateConfig config{
      .endpoints = {std::string(kUpdateEndpoint)},
      .public_key = std::string(kUpdatePublicKey),
      .running_version = PELR_VERSION,
      .target = std::string(kUpdateTarget),
      .route = std::nullopt,
  };
#ifdef PELR_UPDATE_TEST_HOOKS
  if (auto route = test_route()) {
    config.endpoints = {"https://" + route->host + ":" + std::to_string(route->port) +
                        "/api/updates"};
    config.route = std::move(route);
  }
  if (const char* key = std::getenv("PELLARION_TEST_UPDATE_KEY")) config.public_key = key;
#endif
  return config;
}

}  // namespace pelr::updates
