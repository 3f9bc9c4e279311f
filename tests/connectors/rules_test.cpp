#include "connectors/rules.h"

#include <gtest/gtest.h>

#include <string>

#include "base/input_excerpt.h"

namespace pelr::connectors {
namespace {

constexpr const char* kNotHttps = "that is not an https:// address";
constexpr const char* kPlainHttp =
    "that is a plain http:// address, so anything sent to it travels unencrypted";
constexpr const char* kNoHost = "that address has no host";
constexpr const char* kMalformed = "that address is malformed";
constexpr const char* kThisMachine = "that address points at this machine";
constexpr const char* kUserInfo = "that address contains a user name or password";

TEST(ConnectorUrlRule, AcceptsOrRefusesWithTheReason) {
  struct Case {
    std::string url;
    const char* reason;  // nullptr: accepted
  };
  const Case cases[] = {
      {"https://mcp.example.com/mcp", nullptr},
      {"https://mcp.example.com:8443/mcp?x=1#f", nullptr},
      {"https://printer.localdomain/", nullptr},
      {"https://[2001:db8::1]:443/mcp", nullptr},
      {"HTTPS://mcp.example.com/", kNotHttps},
      {" https://mcp.example.com/", kNotHttps},
      {"ftp://mcp.example.com/", kNotHttps},
      {"http://mcp.example.com/", kPlainHttp},
      {"http://localhost/", kPlainHttp},
      {"https://", kNoHost},
      {"https://:8443/mcp", kNoHost},
      {"https://.../x", kNoHost},
      {"https://::1/mcp", kNoHost},  // unbracketed IPv6 ends at the first colon
      {"https://[::1", kMalformed},
      {"https://localhost/mcp", kThisMachine},
      {"https://LOCALHOST./mcp", kThisMachine},
      {"https://localhost:9000", kThisMachine},
      {"https://api.localhost/", kThisMachine},
      {"https://127.0.0.2/", kThisMachine},
      {"https://0.0.0.0:1/", kThisMachine},
      {"https://[::1]:8443/x", kThisMachine},
      {"https://[::ffff:127.0.0.1]/", kThisMachine},
      {"https://printer.local/", kThisMachine},
      // A user name or password would be stored in the clear and sent as a
      // login by the HTTP layer; refused, whatever the host.
      {"https://user:pass@mcp.example.com/mcp", kUserInfo},
      {"https://user@mcp.example.com/", kUserInfo},
      {"https://a@b@localhost:1/p", kUserInfo},
      {"https://@mcp.example.com/", kUserInfo},
  };
  for (const Case& c : cases) {
    std::optional<std::string> refused = validate_connector_url(c.url);
    if (c.reason == nullptr) {
      EXPECT_FALSE(refused) << c.url << " -> " << refused.value_or("");
    } else {
      EXPECT_EQ(refused, connector_url_error(c.reason)) << c.url;
    }
  }
  EXPECT_EQ(connector_url_error(kNoHost),
            "that address has no host. An MCP connector must be an https:// address on a host "
            "that is not this machine.");
}

TEST(TokenHeaderRule, LowerCasesTokensAndRefusesTheRest) {
  EXPECT_EQ(validate_token_header("X-CourtListener-Token").value(), "x-courtlistener-token");
  EXPECT_EQ(validate_token_header("a!#$%&'*+-.^_`|~9").value(), "a!#$%&'*+-.^_`|~9");
  EXPECT_TRUE(validate_token_header(std::string(65535, 'x')));

  for (std::string bad : {std::string(), std::string(" X-Token"), std::string("X-Token "),
                          std::string("X Token"), std::string("X:Token"), std::string("X\"T"),
                          std::string("X-T\xc3\xa9"), std::string(65536, 'x')}) {
    auto refused = validate_token_header(bad);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().message(),
              "'" + base::input_excerpt(bad) +
                  "' is not a usable HTTP header name — a header name is letters, digits and "
                  "dashes, with no spaces, colons or quotes");
  }
}

TEST(TokenHeaderRule, RefusesHeadersThatFrameOrRouteTheRequest) {
  for (const char* name : {"Host", "content-length", "Transfer-Encoding", "Connection", "Upgrade",
                           "TE", "Trailer", "Keep-Alive", "Proxy-Authorization", "proxy-x"}) {
    auto refused = validate_token_header(name);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error().message(),
              "'" + std::string(name) +
                  "' cannot carry a token — it is a header that frames or routes the request "
                  "itself; use the header name the service asks for, such as X-Api-Key");
  }
  EXPECT_TRUE(validate_token_header("Authorization"));
  EXPECT_TRUE(validate_token_header("X-Hosting-Token"));
}

TEST(ConnectorTokenRule, RefusesControlBytesButTabs) {
  for (std::string good : {std::string(), std::string("abc def"), std::string("a\tb"),
                           std::string("\x80\xff"), std::string("   ")}) {
    EXPECT_EQ(validate_connector_token(good).value(), good);
  }
  for (std::string bad : {std::string("abc\n"), std::string("abc\r"), std::string("a\x7f"),
                          std::string("a\0b", 3), std::string("\x1f")}) {
    auto refused = validate_connector_token(bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "that token contains a character that cannot go in an HTTP header — most likely a "
              "line break picked up when it was pasted. Re-copy it without the newline.");
  }
}

}  // namespace
}  // namespace pelr::connectors
