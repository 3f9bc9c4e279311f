#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "providers/http/http_client.h"

namespace pelr::updates {

// Where this build looks for releases and whom it trusts: the updater section
// of the application manifest, compiled in. A value type.
struct UpdateConfig {
  // The release manifest addresses, asked in this order; https only.
  std::vector<std::string> endpoints;
  // The base64 text of the minisign public-key file that signs releases.
  std::string public_key;
  // The version of this build; releases must be strictly newer.
  std::string running_version;
  // This build's entry in a manifest's "platforms" object (update_target).
  std::string target;
  // Test builds only: serve the endpoints from a loopback server.
  std::optional<providers::http::TestRoute> route;
  // The whole of one release-manifest request, from connecting until the
  // answer's body has been read.
  std::chrono::milliseconds manifest_time_limit = std::chrono::seconds(15);
};

// The update target of a build for `architecture`: "linux-" and the
// architecture's name ("x86_64", "aarch64", ...). Pure.
std::string update_target(std::string_view architecture);
// The processor architecture this program was compiled for, named as update
// targets name it.
std::string_view build_architecture();
// Whether releases are published for `target`. Only "linux-x86_64" builds
// are released; any other build has no update to find, whatever a manifest
// lists. Pure.
bool is_published_target(std::string_view target);
// The release manifest endpoint on the maker's update host.
inline constexpr std::string_view kUpdateEndpoint = "https://updates.pellarion.app/api/updates";
// The public key that signs Pellarion's releases (key id FA2A53BD5335B1C0).
inline constexpr std::string_view kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRkEyQTUzQkQ1MzM1QjFDMApSV1RBc1RWVHZWTX"
    "ErdnlUbnZjc044dGJzN3ZQL2lNTHE3bi9pNlBKQlE0TzR1MjlJTU5DcDU4ego=";

// The compiled configuration. In a build made for tests, the variables
// PELLARION_TEST_UPDATE_ROUTE ("host:port:address:ca-file": the endpoint
// becomes https://host:port/api/updates, reached at address with ca-file
// trusted) and PELLARION_TEST_UPDATE_KEY (a public key in place of the
// compiled one) replace those parts; other builds never read them.
UpdateConfig compiled_update_config();

}  // namespace pelr::updates
