#pragma once

// Checking a connector: `list_connector_tools` opens a new MCP session with the
// connector's server, lists its tools and answers the names under which they
// would be offered to a model. Nothing is cached or written.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "connectors/mcp_session.h"
#include "connectors/mcp_tool.h"
#include "providers/http/http_client.h"
#include "providers/key_store.h"

namespace pelr::connectors {

// Messages: kMessage the text itself (the address, header and token rules),
// kConnect "could not connect to MCP server '{}': {}", kListTools "MCP
// server '{}' would not list its tools: {}".
enum class McpConnectorError { kMessage, kConnect, kListTools };

struct ConnectorSession {
  std::string connector;
  std::shared_ptr<McpSession> session;
};

// How a check reaches the network: the limits, and for tests a route to a
// loopback server (nothing sets it in a normal run; see
// connector_test_route()).
struct ListingOptions {
  McpLimits limits;
  std::optional<providers::http::TestRoute> route;
};

// The address rule first (a refused address sends nothing), then for a
// non-empty token the header and token rules; then the start-up.
Result<ConnectorSession> open_connector_session(std::string_view name, std::string_view url,
                                                std::optional<std::string> token,
                                                std::optional<std::string> token_header,
                                                const ListingOptions& options);

// Every tool of the server (each page), wrapped in list order.
Result<std::vector<std::shared_ptr<McpTool>>> list_session_tools(const ConnectorSession& session);

// The names of the tools of the first connector named exactly `name`
// (switched on or off). A token the store cannot read counts as none.
Result<std::vector<std::string>> list_connector_tools(const std::filesystem::path& data_dir,
                                                      providers::KeyStore& key_store,
                                                      std::string_view name,
                                                      const ListingOptions& options);

// The route end-to-end tests give the running program through the variable
// PELLARION_TEST_CONNECTOR_ROUTE ("host:port[,port...]:address:ca-file"); read only in
// builds made for tests, nothing otherwise.
std::optional<providers::http::TestRoute> connector_test_route();

}  // namespace pelr::connectors
