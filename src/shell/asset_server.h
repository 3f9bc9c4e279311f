#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/asset_table.h"

namespace pelr::shell {

// What the custom scheme answers for one request of the window's own content.
struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  std::string body;
  std::string served_path;  // the table key that answered, empty on failure
};

// Answers a request for `request_path` (the URI path as received, still
// percent-encoded, beginning with "/"). A path the table does not hold falls
// back to path + ".html", then path + "/index.html", then the entry document,
// so every route address of the single-page front end gets the entry document
// and a reload on a deep route works. HTML documents carry the policy with the
// table's script hashes; every response allows the application's own origin.
// Fails (status 404) only when even the entry document is missing, and with
// status 500 when an entry does not decompress. Pure; safe from any thread.
AssetResponse serve_asset(const AssetTable& table, std::string_view request_path);

// Percent-decodes `text`; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace pelr::shell
