/*
 * Decides from the text alone whether a connector's address, token header name and token may go
 * into a request. The address check peels its input in steps, from scheme to authority to host,
 * and lower-cases the host before comparing it, so the list of local spellings needs one case
 * only. Address refusals come back as plain text, the other two as registry errors.
 */
#include "connectors/rules.h"

#include <fmt/format.h>

#include <array>

#include "base/input_excerpt.h"
#include "connectors/registry.h"

namespace pelr::connectors {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The size test must come first: with a shorter text the subtraction would wrap around and substr
// would throw.
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Explicit ranges keep the answer independent of the locale, and bytes above 127 match none of
// them.
bool is_token_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_|~`").find(static_cast<char>(c)) != std::string_view::npos;
}

bool points_at_this_machine(std::string_view host) {
  constexpr std::array kLoopback{
      "[::1]",     "[::]",   "[0:0:0:0:0:0:0:1]", "[0:0:0:0:0:0:0:0]", "[::ffff:127.0.0.1]",
      "localhost", "0.0.0.0"};
  for (std::string_view spelling : kLoopback) {
    if (host == spelling) return true;
  }
  return ends_with(host, ".localhost") || starts_with(host, "127.") || ends_with(host, ".local");
}

// Headers that frame, route or upgrade the request: a token in one of them
// would change what is sent or where, not carry a credential.
bool is_framing_header(std::string_view lower) {
  constexpr std::array kFraming{"host",       "content-length", "transfer-encoding",
                                "connection", "upgrade",        "te",
                                "trailer",    "keep-alive"};
  for (std::string_view name : kFraming) {
    if (lower == name) return true;
  }
  return starts_with(lower, "proxy-");
}

}  // namespace

std::string connector_url_error(std::string_view reason) {
  return fmt::format(
      "{}. An MCP connector must be an https:// address on a host that is not this machine.",
      reason);
}

std::optional<std::string> validate_connector_url(std::string_view url) {
  constexpr std::string_view kHttps = "https://";
  if (!starts_with(url, kHttps)) {
    if (starts_with(url, "http://")) {
      return connector_url_error(
          "that is a plain http:// address, so anything sent to it travels unencrypted");
    }
    return connector_url_error("that is not an https:// address");
  }
  std::string_view rest = url.substr(kHttps.size());
  // Stops at the first slash, question mark or hash, so "a.example:8443/v1" gives "a.example:8443"
  // and an @ sign in a path or query is not taken for a user name. With none of the three, the
  // whole rest is the authority.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  std::string_view host_port = authority;
  if (authority.find('@') != std::string_view::npos) {
    return connector_url_error("that address contains a user name or password");
  }
  std::string host;
  // An IPv6 literal contains colons itself, so it is cut at the bracket instead: "[::1]:8443"
  // gives "[::1]", the form the local list uses.
  if (starts_with(host_port, "[")) {
    std::size_t close = host_port.find(']');
    if (close == std::string_view::npos) return connector_url_error("that address is malformed");
    host = std::string(host_port.substr(0, close + 1));
  } else {
    // Trailing dots, which mark a fully qualified name, are dropped because "localhost." would
    // otherwise differ from "localhost". A host made of dots alone ends up empty and is refused
    // below.
    std::string_view bare = host_port.substr(0, host_port.find(':'));
    while (!bare.empty() && bare.back() == '.') bare.remove_suffix(1);
    host = std::string(bare);
  }
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (host.empty()) return connector_url_error("that address has no host");
  if (points_at_this_machine(host))
    return connector_url_error("that address points at this machine");
  return std::nullopt;
}

Result<std::string> validate_token_header(std::string_view name) {
  auto refused = [&] {
    return fail(registry_message(fmt::format(
        "'{}' is not a usable HTTP header name — a header name is letters, digits and dashes, "
        "with no spaces, colons or quotes",
        base::input_excerpt(name))));
  };
  // The empty name needs its own test, since the loop below would let it through without looking
  // at anything.
  if (name.empty() || name.size() > 65535) return refused();
  std::string lower;
  lower.reserve(name.size());
  for (char c : name) {
    if (!is_token_char(static_cast<unsigned char>(c))) return refused();
    // The folded copy serves both the reserved-name comparison, so that "Host" is caught as
    // "host", and the return value.
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  if (is_framing_header(lower)) {
    return fail(registry_message(fmt::format(
        "'{}' cannot carry a token — it is a header that frames or routes the request itself; "
        "use the header name the service asks for, such as X-Api-Key",
        base::input_excerpt(name))));
  }
  return lower;
}

Result<std::string> validate_connector_token(std::string_view token) {
  for (char c : token) {
    // Without the conversion, UTF-8 bytes would be negative where char is signed and would be
    // refused as below 32. As it stands they pass, as does an empty token, while a line feed (10)
    // is refused.
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && byte != 9) || byte == 127) {
      return fail(registry_message(
          "that token contains a character that cannot go in an HTTP header — most likely a line "
          "break picked up when it was pasted. Re-copy it without the newline."));
    }
  }
  return std::string(token);
}

}  // namespace pelr::connectors
