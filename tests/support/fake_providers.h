#pragma once

// The fake provider standing in for all four providers for one test: each
// provider's key variable holds "key-<provider>" and its base-address
// variable points at the fake, so that clients built by the application (with
// keys from the environment) reach it over HTTP. The two routing variables
// are unset for the test, so that only stored selections route jobs.

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_provider.h"
#include "support/provider_test_support.h"

namespace pelr::test_support {

// Where a provider's requests go below the fake's address.
struct FakeRoute {
  std::string provider;
  std::string key_variable;
  std::string base_path;
};

inline const std::vector<FakeRoute>& fake_routes() {
  static const std::vector<FakeRoute> routes{{"anthropic", "ANTHROPIC_API_KEY", "/v1"},
                                             {"gemini", "GEMINI_API_KEY", "/v1beta"},
                                             {"openai", "OPENAI_API_KEY", "/v1"},
                                             {"fireworks", "FIREWORKS_API_KEY", "/inference/v1"}};
  return routes;
}

class FakeProviders {
 public:
  FakeProviders() {
    using providers::testing::ScopedEnv;
    for (const FakeRoute& route : fake_routes()) {
      std::string upper = route.provider;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      env_.push_back(std::make_unique<ScopedEnv>(route.key_variable, "key-" + route.provider));
      env_.push_back(
          std::make_unique<ScopedEnv>("SKEIN_" + upper + "_BASE_URL", fake_.url(route.base_path)));
    }
    env_.push_back(std::make_unique<ScopedEnv>("PELLARION_PROVIDER", std::nullopt));
    env_.push_back(std::make_unique<ScopedEnv>("PELLARION_MODEL", std::nullopt));
  }

  providers::testing::FakeProvider& fake() { return fake_; }

 private:
  providers::testing::FakeProvider fake_;
  std::vector<std::unique_ptr<providers::testing::ScopedEnv>> env_;
};

}  // namespace pelr::test_support
