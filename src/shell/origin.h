#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelr::shell {

// The origin of a URI: scheme and host in lower case, and the port (-1 when the
// URI names none). Origins are compared after parsing, never by text prefix, so
// "pellarion://app.evil/" or "pellarion://app@evil/" is not the application.
struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

// Empty when `uri` is not an absolute URI with a host.
[[nodiscard]] std::optional<Origin> origin_of(std::string_view uri);

// True when `uri` belongs to the application's own content: the shell's scheme
// and host, no port and no user part.
bool is_app_uri(std::string_view uri);

}  // namespace pelr::shell
