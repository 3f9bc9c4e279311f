#include "connectors/tool_listing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "connectors/registry.h"
#include "connectors/rules.h"
#include "mcp_test_server.h"
#include "providers/memory_key_store.h"
#include "providers/tool_error.h"

namespace pelr::connectors {
namespace {

namespace fs = std::filesystem;
using testing::McpTestServer;
using testing::TestCertificate;
using namespace std::chrono_literals;

// Counts the log lines that hold `needle`.
int count(const std::string& log, std::string_view needle) {
  int n = 0;
  for (std::size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

class ToolListingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { certificate_ = new TestCertificate(); }
  static void TearDownTestSuite() { delete certificate_; }

  void SetUp() override {
    ASSERT_TRUE(certificate_->made()) << "openssl could not make a certificate";
    char pattern[] = "/tmp/pelr-listing-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<McpTestServer> serve(std::vector<std::string> options = {}) {
    auto server = std::make_unique<McpTestServer>(*certificate_, std::move(options));
    EXPECT_TRUE(server->started())
        << "the SDK server did not start (npm ci in tools/mcp-test-server)";
    options_.route = server->route();
    return server;
  }

  // Registers the connector exactly as given (no rule is applied on the way).
  void store(std::string url, std::optional<std::string> header = std::nullopt,
             std::optional<std::string> token = std::nullopt) {
    StoredRegistry registry;
    registry.connectors.push_back({"dms", std::move(url), false, std::move(header)});
    ASSERT_TRUE(save_connector_registry(dir_, registry));
    if (token) ASSERT_TRUE(keys_.set("mcp:dms", *token));
  }

  std::string check(std::string_view name = "dms") {
    auto names = list_connector_tools(dir_, keys_, name, options_);
    if (!names) return names.error().message();
    std::string joined;
    for (const std::string& n : *names) joined += (joined.empty() ? "" : ",") + n;
    return "[" + joined + "]";
  }

  static TestCertificate* certificate_;
  fs::path dir_;
  providers::MemoryKeyStore keys_;
  ListingOptions options_;
};
TestCertificate* ToolListingTest::certificate_ = nullptr;

TEST_F(ToolListingTest, ListsEveryPageOfTheSdkServerInOrder) {
  auto server = serve({"--tools", "search,a__b,search,fetch,summarise", "--page-size", "2"});
  store(server->url(), std::nullopt, "tok en");
  EXPECT_EQ(check(), "[dms__search,dms__a__b,dms__search,dms__fetch,dms__summarise]");

  const std::string log = server->log();
  EXPECT_EQ(count(log, R"("rpc":"initialize")"), 1);
  EXPECT_EQ(count(log, R"("rpc":"notifications/initialized")"), 1);
  EXPECT_EQ(count(log, R"("rpc":"tools/list")"), 3);
  EXPECT_EQ(count(log, R"("method":"DELETE")"), 1) << "the session is ended on the server";
  EXPECT_EQ(count(log, R"("authorization":"Bearer tok en")"), 6) << log;
  EXPECT_EQ(count(log, R"("session":null)"), 1) << "only initialize goes without the session id";
}

TEST_F(ToolListingTest, JsonAnswersAndAHeaderToken) {
  auto server = serve({"--json", "--tools", "search", "--require-header", "x-key=s3cret"});
  store(server->url(), "X-Key", "s3cret");
  EXPECT_EQ(check(), "[dms__search]");
  EXPECT_EQ(count(server->log(), R"("authorization":null)"), 4) << "no Authorization beside it";

  // Without the token the server refuses, and the refusal is the reply.
  ASSERT_TRUE(keys_.remove("mcp:dms"));
  EXPECT_EQ(
      check(),
      R"(could not connect to MCP server 'dms': the server answered HTTP 401: {"error":"unauthorized"})");
}

TEST_F(ToolListingTest, NoTokenOrAnUnreadableStoreSendsNoCredential) {
  auto server = serve({"--tools", ""});
  // An empty token is none, so the unusable header is never checked.
  store(server->url(), "Content-Length", "");
  EXPECT_EQ(check(), "[]");
  keys_.fail_with(providers::KeyStoreError::kUnavailable, "no bus");
  EXPECT_EQ(check(), "[]");
  EXPECT_EQ(count(server->log(), R"("authorization":null)"), count(server->log(), R"("method")"));
}

TEST_F(ToolListingTest, RefusalsSendNothing) {
  auto server = serve();
  const std::string port = std::to_string(server->route().ports.at(0));
  struct Case {
    std::string url;
    std::optional<std::string> header;
    std::optional<std::string> token;
    std::string message;
  };
  const Case cases[] = {
      {"http://mcp.pellarion.test:" + port + "/mcp", std::nullopt, std::nullopt,
       connector_url_error(
           "that is a plain http:// address, so anything sent to it travels unencrypted")},
      {"https://user:pw@mcp.pellarion.test:" + port + "/mcp", std::nullopt, std::nullopt,
       connector_url_error("that address contains a user name or password")},
      {server->url(), "Transfer-Encoding", "t",
       "'Transfer-Encoding' cannot carry a token — it is a header that frames or routes the "
       "request itself; use the header name the service asks for, such as X-Api-Key"},
      {server->url(), "Bad Header", "t",
       "'Bad Header' is not a usable HTTP header name — a header name is letters, digits and "
       "dashes, with no spaces, colons or quotes"},
      {server->url(), std::nullopt, "pasted\n",
       "that token contains a character that cannot go in an HTTP header — most likely a line "
       "break picked up when it was pasted. Re-copy it without the newline."},
  };
  for (const Case& c : cases) {
    store(c.url, c.header, c.token);
    EXPECT_EQ(check(), c.message) << c.url;
  }
  EXPECT_EQ(server->log(), "") << "no refused check reaches the network";
  EXPECT_EQ(check("DMS"), "no connector named 'DMS'");
}

TEST_F(ToolListingTest, ServersThatFailAreNamedWithTheirFault) {
  // Only the silent server is waited out; the others get time enough to send
  // their fault in full, however slow the machine (a 10 MiB answer included).
  struct Case {
    std::vector<std::string> options;
    std::string message;
    std::chrono::milliseconds startup = 30s;
  };
  const Case cases[] = {
      {{"--fail-list"},
       "MCP server 'dms' would not list its tools: the server answered with error -32603: MCP "
       "error -32603: the tool index is being rebuilt"},
      {{"--tools", "a,b,c", "--page-size", "1", "--cycle-cursor"},
       "MCP server 'dms' would not list its tools: the server repeated its page cursor"},
      {{"--mode", "not-mcp"},
       "could not connect to MCP server 'dms': the server did not answer as an MCP server (it "
       "sent text/html)"},
      {{"--mode", "silent"},
       "could not connect to MCP server 'dms': no answer within 300 ms",
       300ms},
      {{"--mode", "huge"},
       "could not connect to MCP server 'dms': the server's answer is larger than 10 MiB"},
      {{"--mode", "redirect"},
       "could not connect to MCP server 'dms': the server answered with a redirect (HTTP 307), "
       "which is not followed"},
  };
  for (const Case& c : cases) {
    options_.limits.startup = c.startup;
    auto server = serve(c.options);
    store(server->url());
    EXPECT_EQ(check(), c.message);
  }
}

TEST_F(ToolListingTest, AServerErrorThatQuotesTheTokenReachesNobodyWithTheToken) {
  struct Case {
    std::vector<std::string> options;
    std::optional<std::string> header;
  };
  const Case cases[] = {
      {{"--fail-list-quoting-token"}, std::nullopt},
      {{"--fail-list-quoting-token", "--require-header", "x-key=tok-9f8e7d"}, "X-Key"},
  };
  for (const Case& c : cases) {
    auto server = serve(c.options);
    store(server->url(), c.header, "tok-9f8e7d");
    EXPECT_EQ(check(),
              "MCP server 'dms' would not list its tools: the server answered with error -32600: "
              "MCP error -32600: token rejected: <redacted>");
    EXPECT_GT(count(server->log(), "tok-9f8e7d"), 0) << "the token was sent";
  }
}

TEST_F(ToolListingTest, ToolValuesDescribeAndCallOnTheirSession) {
  auto server = serve({"--tools", "search"});
  auto session =
      open_connector_session("firm-dms", server->url(), std::nullopt, std::nullopt, options_);
  ASSERT_TRUE(session) << session.error().message();
  auto tools = list_session_tools(*session);
  ASSERT_TRUE(tools);
  ASSERT_EQ(tools->size(), 1u);
  providers::OfferedTool offered = tools->at(0)->describe();
  EXPECT_EQ(offered.name, "firm-dms__search");
  EXPECT_EQ(offered.description, "[via the 'firm-dms' connector] The search tool");
  EXPECT_EQ(*offered.parameters.get("type").as_string(), "object");
  // This server runs no tools: the call fails with the server's own error.
  auto called = tools->at(0)->call(json::Object{{"q", "x"}});
  ASSERT_FALSE(called);
  EXPECT_TRUE(called.error().is(providers::ToolError::kOther));
  EXPECT_EQ(called.error().message().rfind("the 'firm-dms' connector failed to run 'search': ", 0),
            0u)
      << called.error().message();
}

TEST_F(ToolListingTest, ACallIsNotBoundByTheListingsTimeLimit) {
  // A listing limit no exchange could meet: the call still reaches the
  // server and comes back with the server's own answer.
  auto server = serve({"--tools", "search"});
  options_.limits.listing = 1ms;
  auto session =
      open_connector_session("firm-dms", server->url(), std::nullopt, std::nullopt, options_);
  ASSERT_TRUE(session) << session.error().message();
  McpTool tool("firm-dms", json::Object{{"name", "search"}}, session->session);
  auto called = tool.call(json::Object{{"q", "x"}});
  ASSERT_FALSE(called);
  EXPECT_EQ(called.error().message().find("no answer within"), std::string::npos)
      << called.error().message();
  EXPECT_NE(called.error().message().find("the server answered with error"), std::string::npos)
      << called.error().message();
}

TEST(McpToolValue, DescribesAndRendersAsOffered) {
  auto describe = [](json::Value tool) {
    return McpTool("firm-dms", std::move(tool), nullptr).describe().description;
  };
  EXPECT_EQ(describe(json::Object{{"name", "s"}}), "[via the 'firm-dms' connector] no description");
  EXPECT_EQ(describe(json::Object{{"name", "s"}, {"description", ""}}),
            "[via the 'firm-dms' connector] ");
  EXPECT_EQ(describe(json::Object{{"name", "s"}, {"description", "Find judgments"}}),
            "[via the 'firm-dms' connector] Find judgments");

  auto text = [](std::string_view item) { return json::Object{{"type", "text"}, {"text", item}}; };
  const json::Value image =
      json::Object{{"type", "image"}, {"data", ""}, {"mimeType", "image/png"}};
  struct Case {
    json::Value result;
    std::string rendered;
  };
  const Case cases[] = {
      {json::Object{{"content", json::Array{text("a"), text("b")}}}, "a\nb\n"},
      {json::Object{{"content", json::Array{text("t"), image}}}, "t\n[non-text content omitted]\n"},
      {json::Object{{"content", json::Array{}}}, "[the connector returned nothing]"},
      {json::Object{{"content", json::Array{text("")}}}, "\n[the connector returned nothing]"},
      {json::Object{{"isError", true}, {"content", json::Array{text("bad input")}}},
       "[the connector reported an error]\nbad input\n"},
      {json::Object{{"isError", true}, {"content", json::Array{}}},
       "[the connector reported an error]\n"},
      {json::Object{{"content", json::Array{image, image}}},
       "[non-text content omitted]\n[non-text content omitted]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_tool_result(c.result), c.rendered);
}

}  // namespace
}  // namespace pelr::connectors
