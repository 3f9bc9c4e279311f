#pragma once

// The reference SDK's MCP server (tools/mcp-test-server) on loopback HTTPS,
// with a certificate made for it at start-up, reachable as
// https://mcp.pellarion.test:<port>/mcp through the HTTP layer's test route.
// One server per object; it ends with the object.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "providers/http/http_client.h"
#include "support/private_keyring.h"
#include "support/source_dir.h"

namespace pelr::connectors::testing {

inline constexpr const char* kTestHost = "mcp.pellarion.test";

// A folder with a fresh self-signed certificate for kTestHost.
class TestCertificate {
 public:
  TestCertificate() {
    char pattern[] = "/tmp/pelr-mcp-cert-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
        "-nodes -days 1 -subj /CN=" +
        std::string(kTestHost) + " -addext subjectAltName=DNS:" + kTestHost + " -keyout " +
        key().string() + " -out " + cert().string() + " 2>/dev/null";
    made_ = std::system(command.c_str()) == 0;
  }
  ~TestCertificate() { std::filesystem::remove_all(folder_); }
  bool made() const { return made_; }
  std::filesystem::path cert() const { return folder_ / "cert.pem"; }
  std::filesystem::path key() const { return folder_ / "key.pem"; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  bool made_ = false;
};

class McpTestServer {
 public:
  // `options`: the server's own options (see server.mjs), e.g. {"--json"}.
  McpTestServer(const TestCertificate& certificate, std::vector<std::string> options = {})
      : log_(certificate.folder() / ("requests-" + std::to_string(++count()) + ".log")) {
    std::vector<std::string> args{
        "node",   (test_support::source_dir() / "tools/mcp-test-server/server.mjs").string(),
        "--cert", certificate.cert().string(),
        "--key",  certificate.key().string(),
        "--log",  log_.string()};
    args.insert(args.end(), options.begin(), options.end());
    child_ = test_support::Child::spawn(args, false, true);
    std::string line = child_.read_line(std::chrono::seconds(20));
    if (line.rfind("listening ", 0) == 0) port_ = std::stoi(line.substr(10));
    route_ =
        providers::http::TestRoute{kTestHost, {port_}, "127.0.0.1", certificate.cert().string()};
  }
  ~McpTestServer() { child_.stop(); }

  bool started() const { return port_ > 0; }
  std::string url() const {
    return "https://" + std::string(kTestHost) + ":" + std::to_string(port_) + "/mcp";
  }
  const providers::http::TestRoute& route() const { return route_; }

  // The request log, one JSON object per line.
  std::string log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static int& count() {
    static int n = 0;
    return n;
  }
  std::filesystem::path log_;
  test_support::Child child_;
  int port_ = 0;
  providers::http::TestRoute route_;
};

}  // namespace pelr::connectors::testing
