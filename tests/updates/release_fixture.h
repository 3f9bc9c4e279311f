#pragma once

// A loopback HTTPS release server with a test certificate, and signed test
// releases made by tools/update-release, both made at test time. One server
// per test suite; each test writes the files it serves into its folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "updates/update_config.h"

namespace pelr::updates::testing {

class ReleaseServer : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // An update config that asks `endpoint_paths` on the server, trusts the
  // suite's signing key and runs `running_version`.
  static UpdateConfig config(std::vector<std::string> endpoint_paths,
                             std::string running_version = "0.1.0");
  // "https://updates.test:<port>" followed by `path`.
  static std::string url(std::string_view path);
  // Writes a file the server serves at "/" + name.
  static void serve(const std::string& name, std::string_view bytes);
  // Sets routes.json (see release_server.py).
  static void routes(std::string_view json);
  // A manifest for `version` listing `artifact` (already served) at
  // `artifact_url`, signed with the key in `key_folder` (the suite key when empty).
  static std::string signed_manifest(const std::string& artifact, const std::string& version,
                                     const std::string& artifact_url,
                                     const std::filesystem::path& key_folder = {},
                                     const std::string& extra_arguments = "");
  // A fresh key pair from the tool.
  static std::filesystem::path make_key(const std::string& name);
  static std::string public_key(const std::filesystem::path& key_folder);

  static std::filesystem::path root_;    // the suite's temporary folder
  static std::filesystem::path served_;  // what the server serves
  static std::filesystem::path key_;     // the suite's signing key
  static int port_;
  static int pid_;
};

std::string read_file(const std::filesystem::path& path);

}  // namespace pelr::updates::testing
