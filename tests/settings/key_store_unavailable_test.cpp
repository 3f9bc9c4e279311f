// The settings commands when the desktop offers no credential store at all
// (no session bus): key states say so, storing a key fails with the store's
// text, and an environment key is then not consulted.

#include <gtest/gtest.h>

#include "settings_fixture.h"

namespace pelr::settings {
namespace {

using testing::FakeProvider;
using testing::ScopedEnv;

TEST(KeyStoreUnavailable, KeyStatesAndStoringSayTheStoreCannotBeUsed) {
  pelr::testing::ScratchDir scratch;
  FakeProvider fake;
  // The environment is arranged before the application starts. Without a bus address, a display to
  // launch a bus from, or a bus socket in the runtime directory, the client finds no session bus.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.path().string());
  // If this key were consulted, the gemini row would say set with source env, and the check for
  // "unavailable" would fail.
  ScopedEnv key("GEMINI_API_KEY", "gm-env");
  ScopedEnv base("SKEIN_OPENAI_BASE_URL", fake.url("/openai"));
  // The provider is scripted to accept the key, so the refusal below comes from the store and not
  // from verification.
  fake.script("GET /openai/models", *json::parse(R"([{"json":{"data":[{"id":"gpt-5"}]}}])"));

  const std::filesystem::path data_dir = scratch.path() / "app";
  ASSERT_TRUE(host::create_data_dir(data_dir));
  test_support::SteppingClock clock;
  auto started = test_support::start_app(data_dir, clock);
  ASSERT_TRUE(started) << started.error();
  std::shared_ptr<const host::AppState> state = std::move(started->state);
  test_support::CommandCaller commands(settings_command_bodies(), state);

  auto rows = json::parse(commands.ok("list_provider_key_states", "{}"));
  ASSERT_TRUE(rows && rows->as_array());
  ASSERT_EQ(rows->as_array()->size(), 4u);
  for (const json::Value& row : *rows->as_array()) {
    EXPECT_EQ(*row.get("status").get("status").as_string(), "unavailable");
    const std::string* detail = row.get("status").get("detail").as_string();
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->empty());
    // The detail is the bare reason. The "key store" wording belongs to the command's error,
    // checked below.
    EXPECT_FALSE(detail->starts_with("key store")) << *detail;
  }

  const std::string refused =
      commands.error("set_provider_key", R"({"provider":"openai","key":"sk-1"})");
  EXPECT_TRUE(refused.starts_with("key store ")) << refused;
  // The error must not repeat the key that could not be stored.
  EXPECT_EQ(refused.find("sk-1"), std::string::npos);
  // A key that was not stored must not choose its provider either, so the defaults stand.
  EXPECT_EQ(commands.ok("get_deployment_settings", "{}"),
            R"({"modelTier":"desktopByok","roleSelections":[],"corpusMode":"none"})");
}

}  // namespace
}  // namespace pelr::settings
