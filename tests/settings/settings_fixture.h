#pragma once

// A running application for the settings commands: a private keyring (so no
// test touches the user's), the fake provider standing in for all four
// providers over HTTP, and a scratch data folder that survives a restart.
// Key and routing variables of the environment are cleared for the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/scratch_dir.h"
#include "domain/settings/settings_event.h"
#include "domain/stream_ids.h"
#include "host/data_folder.h"
#include "providers/provider_id.h"
#include "settings/settings_command_bodies.h"
#include "store/read.h"
#include "support/command_caller.h"
#include "support/fake_provider.h"
#include "support/private_keyring.h"
#include "support/provider_test_support.h"
#include "support/started_app.h"

namespace pelr::settings::testing {

using providers::testing::FakeProvider;
using providers::testing::ScopedEnv;

class SettingsApp : public ::testing::Test, protected test_support::CommandCaller {
 protected:
  SettingsApp() : CommandCaller(settings_command_bodies(), state_) {
    for (const char* name : {"PELLARION_PROVIDER", "PELLARION_MODEL", "ANTHROPIC_API_KEY",
                             "GEMINI_API_KEY", "OPENAI_API_KEY", "FIREWORKS_API_KEY"}) {
      env_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }
    for (const providers::ProviderInfo& provider : providers::provider_table()) {
      std::string variable = "SKEIN_" + upper(provider.name) + "_BASE_URL";
      env_.push_back(
          std::make_unique<ScopedEnv>(variable, fake_.url("/" + std::string(provider.name))));
    }
  }

  void SetUp() override {
    if (std::string tool = test_support::missing_tool(); !tool.empty()) {
      GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    }
    ASSERT_EQ(keyring_.problem(), "");
    ASSERT_TRUE(host::create_data_dir(data_dir()));
    start();
  }

  // Starts the application on the data folder, after stopping the one running.
  void start() {
    state_.reset();
    auto started = test_support::start_app(data_dir(), clock_);
    ASSERT_TRUE(started) << started.error();
    state_ = std::move(started->state);
  }

  const host::AppState& state() const { return *state_; }
  std::filesystem::path data_dir() const { return scratch_.path() / "app"; }

  // How many settings events the store holds.
  std::size_t settings_events() const {
    auto events = store::read_stream<domain::settings::SettingsEventCodec>(
        *state_->event_store, domain::kSettingsStreamId, store::StreamReadRange::all());
    EXPECT_TRUE(events);
    return events ? events->size() : 0;
  }

  // Scripts the provider's model list route ("GET /<provider>/models").
  void script_models(std::string_view provider, const std::string& replies_json) {
    auto replies = json::parse(replies_json);
    ASSERT_TRUE(replies) << replies_json;
    fake_.script("GET /" + std::string(provider) + "/models", *replies);
  }

  static std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
  }

  test_support::PrivateKeyring keyring_;
  FakeProvider fake_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  pelr::testing::ScratchDir scratch_;
  test_support::SteppingClock clock_;
  std::shared_ptr<const host::AppState> state_;
};

}  // namespace pelr::settings::testing
