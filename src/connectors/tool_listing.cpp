/*
 * Turns a connector's name, address and token into an open MCP session and the tools it offers.
 * Listing by name takes the address and header name from the registry and the token from the key
 * store, then runs the same two steps, opening and listing, that are available separately. The
 * address and any token are checked before the session is opened, so a refused one causes no
 * network traffic.
 */
#include "connectors/tool_listing.h"

#include <fmt/format.h>

#include <cstdlib>

#include "connectors/registry.h"
#include "connectors/rules.h"
#include "providers/http/test_route.h"

namespace pelr::connectors {

namespace {

// Keeps the message but changes the error code, because the rules report registry errors while
// opening a session reports McpConnectorError.
Error plain(const Error& rule_error) {
  return Error(McpConnectorError::kMessage, rule_error.message());
}

}  // namespace

Result<ConnectorSession> open_connector_session(std::string_view name, std::string_view url,
                                                std::optional<std::string> token,
                                                std::optional<std::string> token_header,
                                                const ListingOptions& options) {
  // Checked on each opening, even for stored addresses, since loading the registry does not
  // validate them.
  if (auto refused = validate_connector_url(url)) {
    return fail(McpConnectorError::kMessage, std::move(*refused));
  }
  McpEndpoint endpoint{std::string(url), {}};
  // An empty token counts as none: no credential header is sent, and a header name given alongside
  // it is not checked.
  if (token && !token->empty()) {
    // A custom header carries the bare token, whereas the default adds the scheme: "abc" is sent
    // as "Bearer abc" under Authorization.
    if (token_header) {
      auto header = validate_token_header(*token_header);
      if (!header) return fail(plain(header.error()));
      auto value = validate_connector_token(*token);
      if (!value) return fail(plain(value.error()));
      endpoint.headers.emplace_back(std::move(*header), std::move(*value));
    } else {
      auto value = validate_connector_token(*token);
      if (!value) return fail(plain(value.error()));
      endpoint.headers.emplace_back("Authorization", "Bearer " + *value);
    }
  }
  auto session = McpSession::open(std::move(endpoint), options.limits, options.route);
  if (!session) {
    return fail(McpConnectorError::kConnect, fmt::format("could not connect to MCP server '{}': {}",
                                                         name, session.error().message()));
  }
  return ConnectorSession{std::string(name), std::move(*session)};
}

Result<std::vector<std::shared_ptr<McpTool>>> list_session_tools(const ConnectorSession& session) {
  auto tools = session.session->list_tools();
  if (!tools) {
    return fail(McpConnectorError::kListTools,
                fmt::format("MCP server '{}' would not list its tools: {}", session.connector,
                            tools.error().message()));
  }
  std::vector<std::shared_ptr<McpTool>> out;
  out.reserve(tools->size());
  for (json::Value& tool : *tools) {
    // Each tool shares ownership of the session, so it can still be called after the caller has
    // dropped its ConnectorSession.
    out.push_back(std::make_shared<McpTool>(session.connector, std::move(tool), session.session));
  }
  return out;
}

Result<std::vector<std::string>> list_connector_tools(const std::filesystem::path& data_dir,
                                                      providers::KeyStore& key_store,
                                                      std::string_view name,
                                                      const ListingOptions& options) {
  std::string url;
  std::optional<std::string> token_header;
  {
    auto registry = load_connector_registry(data_dir);
    if (!registry) return fail(std::move(registry.error()));
    const StoredConnector* found = nullptr;
    for (const StoredConnector& stored : registry->connectors) {
      // The first entry with this name wins, should the file hold several.
      if (stored.name == name) {
        found = &stored;
        break;
      }
    }
    if (found == nullptr) return fail(connector_not_found(name));
    // Copied out because the found entry belongs to the loaded registry, which is gone when this
    // block ends, before the session is opened.
    url = found->url;
    token_header = found->token_header;
  }
  std::optional<std::string> token;
  // A store that fails and a store without an entry lead to the same attempt without credentials;
  // what comes of it is up to the server.
  if (auto stored = key_store.get(connector_token_account(name)); stored)
    token = std::move(*stored);

  auto session =
      open_connector_session(name, url, std::move(token), std::move(token_header), options);
  if (!session) return fail(std::move(session.error()));
  auto tools = list_session_tools(*session);
  if (!tools) return fail(std::move(tools.error()));
  std::vector<std::string> names;
  names.reserve(tools->size());
  // These are the prefixed names a model would see, such as "docs__search". The tools and the
  // session are local, so returning drops the last handles and ends the session.
  for (const auto& tool : *tools) names.push_back(tool->describe().name);
  return names;
}

// The build decides first: without the macro the environment is not read at all, so a variable set
// there cannot reroute connector requests.
std::optional<providers::http::TestRoute> connector_test_route() {
#ifdef PELR_CONNECTOR_TEST_ROUTE
  const char* value = std::getenv("PELLARION_TEST_CONNECTOR_ROUTE");
  if (value == nullptr) return std::nullopt;
  return providers::http::read_test_route(value);
#else
  return std::nullopt;
#endif
}

}  // namespace pelr::connectors
