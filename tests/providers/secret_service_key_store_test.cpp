#include "providers/secret_service_key_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/private_keyring.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using test_support::missing_tool;
using test_support::PrivateKeyring;
using testing::ScopedEnv;

// One keyring per test process: libsecret keeps its first bus connection for
// the life of the process (ctest runs each test in a process of its own).
TEST(SecretServiceKeyStore, StoresReadsReplacesAndDeletesInARealKeyring) {
  if (std::string tool = missing_tool(); !tool.empty()) {
    GTEST_SKIP() << tool
                 << " is not installed (scripts/install-deps installs dbus and gnome-keyring)";
  }
  PrivateKeyring keyring;
  ASSERT_EQ(keyring.problem(), "");
  SecretServiceKeyStore store("org.pellarion.test");

  ASSERT_TRUE(store.probe()) << store.probe().error().message();
  auto missing = store.get("anthropic");
  ASSERT_TRUE(missing) << missing.error().message();
  EXPECT_EQ(*missing, std::nullopt);
  EXPECT_TRUE(store.remove("anthropic"));

  ASSERT_TRUE(store.set("anthropic", "sk-ant-1"));
  ASSERT_TRUE(store.set("anthropic", "sk-ant-2"));
  ASSERT_TRUE(store.set("mcp:Research DB", "ключ 🙂"));
  EXPECT_EQ(*store.get("anthropic"), "sk-ant-2");
  EXPECT_EQ(*store.get("mcp:Research DB"), "ключ 🙂");
  EXPECT_EQ(*SecretServiceKeyStore("org.other.app").get("anthropic"), std::nullopt);

  {
    ScopedEnv env("ANTHROPIC_API_KEY", "sk-env");
    EXPECT_EQ(*resolve_provider_key(store, "anthropic"), "sk-ant-2");
    auto state = provider_key_state(store, "anthropic");
    ASSERT_TRUE(state);
    ASSERT_TRUE(std::holds_alternative<KeySet>(*state));
    EXPECT_EQ(std::get<KeySet>(*state).source, "keychain");
  }

  ASSERT_TRUE(store.remove("anthropic"));
  EXPECT_EQ(*store.get("anthropic"), std::nullopt);
  EXPECT_EQ(*store.get("mcp:Research DB"), "ключ 🙂");

  // Entries are held to the credential limits. 1,280 UTF-16 units fit in
  // 2,560 bytes; one more does not ("😀" takes two).
  ASSERT_TRUE(store.set("openai", std::string(1280, 'k')));
  auto too_long = store.set("openai", std::string(1279, 'k') + "😀");
  ASSERT_FALSE(too_long);
  EXPECT_TRUE(too_long.error().is(KeyStoreError::kBackend));
  EXPECT_EQ(too_long.error().message().find("kkk"), std::string::npos);
  EXPECT_EQ(*store.get("openai"), std::string(1280, 'k'));

  std::string long_account(514, 'a');
  for (auto failure : {store.set(long_account, "x"), store.remove(long_account)}) {
    ASSERT_FALSE(failure);
    EXPECT_TRUE(failure.error().is(KeyStoreError::kBackend));
  }
  EXPECT_TRUE(store.set(std::string(513, 'a'), "x"));
  auto broken = store.set("gemini", "\xFF");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is(KeyStoreError::kBackend));
}

TEST(SecretServiceKeyStore, WithoutASessionBusTheStoreIsUnavailable) {
  char pattern[] = "/tmp/pelr-nobus-XXXXXX";
  std::filesystem::path empty = mkdtemp(pattern);
  {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv runtime("XDG_RUNTIME_DIR", empty.string());
    ScopedEnv key("GEMINI_API_KEY", "gm-env");
    SecretServiceKeyStore store("org.pellarion.test");

    auto probe = store.probe();
    ASSERT_FALSE(probe);
    EXPECT_TRUE(probe.error().is(KeyStoreError::kUnavailable));
    EXPECT_TRUE(probe.error().message().starts_with("key store unavailable: "));
    auto read = store.get("gemini");
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(KeyStoreError::kUnavailable));
    auto write = store.set("gemini", "k");
    ASSERT_FALSE(write);
    EXPECT_TRUE(write.error().is(KeyStoreError::kBackend));
    auto erase = store.remove("gemini");
    ASSERT_FALSE(erase);
    EXPECT_TRUE(erase.error().is(KeyStoreError::kBackend));

    EXPECT_EQ(*resolve_provider_key(store, "gemini"), "gm-env");
    auto state = provider_key_state(store, "gemini");
    ASSERT_TRUE(state);
    ASSERT_TRUE(std::holds_alternative<KeyUnavailable>(*state));
    EXPECT_EQ("key store unavailable: " + std::get<KeyUnavailable>(*state).detail,
              read.error().message());
  }
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace pelr::providers
