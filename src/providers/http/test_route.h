#pragma once

// The text form of a test route (http_client.h `TestRoute`), as end-to-end
// tests hand it to a test build through an environment variable:
//
//   host:port[,port...]:address:ca-file
//
// The file path is the rest of the text and may itself hold colons. Only
// test builds read such a variable; a normal run never routes a name.
//
// Pure; any thread.

#include <optional>
#include <string_view>

#include "providers/http/http_client.h"

namespace pelr::providers::http {

// The route `text` names, or none when a part is missing, a port is not a
// positive number or the file path is empty.
std::optional<TestRoute> read_test_route(std::string_view text);

}  // namespace pelr::providers::http
