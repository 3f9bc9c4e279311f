/*
 * Feeds a table of text forms to read_test_route and checks that it gives either the address,
 * ports and CA file or nothing at all; the host name is not compared.
 */
#include "providers/http/test_route.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelr::providers::http {
namespace {

TEST(TestRoute, ReadsItsTextFormAndRefusesAnIncompleteOne) {
  struct Case {
    std::string text;
    bool read;
    std::vector<int> ports;
    std::string ca_file;
  };
  // The fourth part runs to the end of the text, so /tmp/a:b.pem keeps its colon. A comma after
  // the last port is accepted, but an empty port list, a port of 0 and 80x are refused.
  for (const Case& c : std::vector<Case>{
           {"updates.test:8443:127.0.0.1:/tmp/tls.pem", true, {8443}, "/tmp/tls.pem"},
           {"mcp.test:1,2:127.0.0.1:/tmp/a:b.pem", true, {1, 2}, "/tmp/a:b.pem"},
           {"mcp.test:1,:127.0.0.1:/tmp/a.pem", true, {1}, "/tmp/a.pem"},
           {"mcp.test::127.0.0.1:/tmp/a.pem", false, {}, ""},
           {"mcp.test:0:127.0.0.1:/tmp/a.pem", false, {}, ""},
           {"mcp.test:80x:127.0.0.1:/tmp/a.pem", false, {}, ""},
           {"mcp.test:-1:127.0.0.1:/tmp/a.pem", false, {}, ""},
           {"mcp.test:443:127.0.0.1:", false, {}, ""},
           {"mcp.test:443:127.0.0.1", false, {}, ""},
           {"", false, {}, ""},
       }) {
    const std::optional<TestRoute> route = read_test_route(c.text);
    ASSERT_EQ(route.has_value(), c.read) << c.text;
    if (!route) continue;
    EXPECT_EQ(route->address, "127.0.0.1") << c.text;
    EXPECT_EQ(route->ports, c.ports) << c.text;
    EXPECT_EQ(route->ca_file, c.ca_file) << c.text;
  }
}

}  // namespace
}  // namespace pelr::providers::http
