#pragma once

#include <memory>
#include <stop_token>

#include "base/json/value.h"
#include "base/result.h"
#include "updates/update_config.h"

namespace pelr::updates {

// Asks the endpoints of `config` one after another, in order, each with a new
// HTTP client (config.manifest_time_limit for the whole request, no redirects
// followed), until one answers with readable JSON, and returns that answer.
// Fails at once with kNoTarget ("no updates are published for {target}") when
// config.target is not a published target, with kNoEndpoint when there is no
// endpoint, else with the last endpoint's failure: kUnreachable (also for an
// address that is not https or carries a user name or password), kNoRelease
// (404), kStatus (any other status outside 2xx, redirects included) or
// kUnreadable. Once `stop` is requested the request under way ends at once
// and no further endpoint is asked (a stopped client sends nothing). Blocks;
// any thread.
Result<json::Value> fetch_release_manifest(const UpdateConfig& config, std::stop_token stop = {});

// True when `url` is an https address (the scheme matched without case).
bool is_https_address(std::string_view url);

// A new HTTP client with the update limits (15 s to connect, 15 s of silence),
// the config's test route, and `stop` ending its exchanges.
std::shared_ptr<providers::http::HttpClient> make_update_client(const UpdateConfig& config,
                                                                std::stop_token stop = {});

}  // namespace pelr::updates
