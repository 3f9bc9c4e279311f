/*
 * Fetches the JSON document that lists releases. The public fetch checks the build's target and
 * endpoint list first, then hands each address to a helper that turns one request into either
 * parsed JSON or an UpdateError. A fresh client is built per address, so attempts share just the
 * configuration and the stop token. The address check and client factory are public because the
 * download code applies the same rules.
 */
#include "updates/release_manifest.h"

#include <fmt/format.h>

#include "base/json/reader.h"
#include "providers/http/ascii.h"
#include "providers/http/request_check.h"
#include "updates/update_error.h"

namespace pelr::updates {

namespace {

namespace http = providers::http;
using std::chrono::seconds;

// Error bodies and manifests are small; a larger answer is not a manifest.
constexpr std::size_t kManifestLimit = 1 << 20;

Result<json::Value> ask_endpoint(const UpdateConfig& config, const std::string& endpoint,
                                 const std::stop_token& stop) {
  // An address with credentials is never asked, nor quoted: they would
  // travel with the request and show in the text.
  if (http::has_user_information(endpoint)) {
    return fail(UpdateError::kUnreachable,
                "could not reach the update server: its address carries a user name or password");
  }
  if (!is_https_address(endpoint)) {
    return fail(
        UpdateError::kUnreachable,
        fmt::format("could not reach the update server: {} is not an https address", endpoint));
  }
  auto client = make_update_client(config, stop);
  // The end time is computed per call, so each endpoint gets the full limit: two silent endpoints
  // at the default 15 s can take about 30 s together.
  auto response = client->send(http::HttpRequest{"GET", endpoint, {}, std::nullopt},
                               http::EndTime::after(config.manifest_time_limit));
  if (!response) {
    return fail(UpdateError::kUnreachable,
                fmt::format("could not reach the update server: {}", response.error().message()));
  }
  // Must precede the general status test, which would otherwise report 404 as kStatus.
  if (response->status() == 404) {
    return fail(UpdateError::kNoRelease, "the update server has no release listed yet");
  }
  if (response->status() < 200 || response->status() > 299) {
    return fail(UpdateError::kStatus,
                fmt::format("the update server answered {}", response->status()));
  }
  // The extra byte tells a full answer from an oversized one: 1048576 bytes pass, while reading
  // 1048577 proves the body exceeds the limit.
  auto body = response->read_prefix(kManifestLimit + 1);
  if (!body) {
    return fail(
        UpdateError::kUnreadable,
        fmt::format("the update server's answer was not readable: {}", body.error().message()));
  }
  if (body->size() > kManifestLimit) {
    return fail(UpdateError::kUnreadable,
                "the update server's answer was not readable: it is larger than 1 MiB");
  }
  auto value = json::parse(*body);
  if (!value) {
    return fail(
        UpdateError::kUnreadable,
        fmt::format("the update server's answer was not readable: {}", value.error().message()));
  }
  return std::move(*value);
}

}  // namespace

bool is_https_address(std::string_view url) {
  return url.size() > 8 && http::ascii_iequals(url.substr(0, 8), "https://");
}

std::shared_ptr<http::HttpClient> make_update_client(const UpdateConfig& config,
                                                     std::stop_token stop) {
  auto client = http::HttpClient::create(seconds(15), seconds(15));
  if (config.route) client->set_test_route(*config.route);
  client->set_stop(std::move(stop));
  return client;
}

Result<json::Value> fetch_release_manifest(const UpdateConfig& config, std::stop_token stop) {
  if (!is_published_target(config.target)) {
    return fail(UpdateError::kNoTarget,
                fmt::format("no updates are published for {}", config.target));
  }
  if (config.endpoints.empty()) {
    return fail(UpdateError::kNoEndpoint, "this build has no update endpoint configured");
  }
  std::optional<Error> last;
  for (const std::string& endpoint : config.endpoints) {
    auto answer = ask_endpoint(config, endpoint, stop);
    if (answer) return answer;
    last = std::move(answer.error());
  }
  // The empty-list check above guarantees at least one pass through the loop, so `last` is set
  // here.
  return fail(std::move(*last));
}

}  // namespace pelr::updates
