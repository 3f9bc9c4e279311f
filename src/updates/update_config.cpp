/*
 * Builds the updater's configuration from compiled-in constants and the architecture the compiler
 * targeted. With the test hooks compiled in, environment variables then override the endpoint,
 * route and key.
 */
#include "updates/update_config.h"

#include <cstdlib>

#include "base/app_version.h"
#include "providers/http/test_route.h"

namespace pelr::updates {

namespace {

#ifdef PELR_UPDATE_TEST_HOOKS
std::optional<providers::http::TestRoute> test_route() {
  const char* value = std::getenv("PELLARION_TEST_UPDATE_ROUTE");
  if (value == nullptr) return std::nullopt;
  return providers::http::read_test_route(value);
}
#endif

}  // namespace

std::string update_target(std::string_view architecture) {
  return "linux-" + std::string(architecture);
}

// Chosen at compile time, not from the machine: an i686 build on a 64-bit processor still reports
// "i686".
std::string_view build_architecture() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

bool is_published_target(std::string_view target) {
  return target == "linux-x86_64";
}

UpdateConfig compiled_update_config() {
  UpdateConfig config{
      .endpoints = {std::string(kUpdateEndpoint)},
      .public_key = std::string(kUpdatePublicKey),
      .running_version = std::string(base::kAppVersion),
      .target = update_target(build_architecture()),
      .route = std::nullopt,
  };
#ifdef PELR_UPDATE_TEST_HOOKS
  if (auto route = test_route()) {
    // Uses the first of the route's ports, and must read the route before the move below empties
    // it.
    config.endpoints = {"https://" + route->host + ":" + std::to_string(route->ports.front()) +
                        "/api/updates"};
    config.route = std::move(route);
  }
  // Independent of the route: a test may replace the key alone.
  if (const char* key = std::getenv("PELLARION_TEST_UPDATE_KEY")) config.public_key = key;
#endif
  return config;
}

}  // namespace pelr::updates
