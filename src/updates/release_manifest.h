#pragma once

#include "base/json/value.h"
#include "base/result.h"
#include "updates/update_config.h"

namespace pelr::updates {

// Asks the endpoints of `config` one after another, in order, each with a new
// HTTP client (15 s limit, no redirects followed), until one answers with
// readable JSON, and returns that answer. Fails with kNoEndpoint when there is
// none, else with the last endpoint's failure: kUnreachable (also for an
// address that is not https), kNoRelease (404), kStatus (any other status
// outside 2xx, redirects included) or kUnreadable. Blocks; any thread.
Result<json::Value> fetch_release_manifest(const UpdateConfig& config);

// True when `url` is an https address (the scheme matched without case).
bool is_https_address(std::string_view url);

// A new HTTP client with the update limits and the config's test route.
std::shared_ptr<providers::http::HttpClient> make_update_client(const UpdateConfig& config);

}  // namespace pelr::updates
