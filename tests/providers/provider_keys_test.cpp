#include <gtest/gtest.h>

#include "providers/key_store.h"
#include "providers/memory_key_store.h"
#include "providers/provider_id.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using testing::ScopedEnv;

// Counts the store's reads, to show where the store is not asked.
class CountingKeyStore final : public KeyStore {
 public:
  Result<void> set(std::string_view, std::string_view) override { return {}; }
  Result<std::optional<std::string>> get(std::string_view) override {
    ++reads;
    return std::optional<std::string>();
  }
  Result<void> remove(std::string_view) override { return {}; }
  Result<void> probe() override { return {}; }
  int reads = 0;
};

std::string describe(const Result<KeyState>& state) {
  if (!state) return "error:" + state.error().message();
  if (const auto* set = std::get_if<KeySet>(&*state)) return "set:" + std::string(set->source);
  if (std::holds_alternative<KeyNotSet>(*state)) return "not-set";
  return "unavailable:" + std::get<KeyUnavailable>(*state).detail;
}

TEST(ProviderIds, FourInOrderComparedByteForByte) {
  std::vector<std::string_view> names;
  for (const ProviderInfo& info : provider_table()) names.push_back(info.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"anthropic", "gemini", "openai", "fireworks"}));
  std::vector<std::string_view> paths;
  for (const ProviderInfo& info : provider_table()) {
    EXPECT_TRUE(info.default_base_url.starts_with("https://")) << info.name;
    paths.push_back(info.default_base_url.substr(info.default_base_url.find('/', 8)));
  }
  EXPECT_EQ(paths, (std::vector<std::string_view>{"/v1", "/v1beta", "/v1", "/inference/v1"}));
  EXPECT_EQ(find_provider("fireworks")->default_model, "accounts/fireworks/models/kimi-k3");
  for (std::string_view not_a_provider : {"Anthropic", "open ai", " openai", "openai ", ""}) {
    EXPECT_EQ(find_provider(not_a_provider), nullptr) << not_a_provider;
  }
}

TEST(ProviderErrors, Texts) {
  EXPECT_EQ(unknown_provider(" openai").message(),
            "unknown provider ` openai` — expected one of: anthropic, gemini, openai, fireworks");
  EXPECT_EQ(missing_key("openai", "OPENAI_API_KEY").message(),
            "No API key for openai. Add one in Settings → Model access, or set OPENAI_API_KEY.");
  EXPECT_EQ(verification_failed("openai: bad key").message(),
            "key verification failed for provider: openai: bad key");
  EXPECT_EQ(unreachable("gemini", "refused").message(), "could not reach gemini: refused");
  EXPECT_TRUE(unreachable("gemini", "x").is(ProviderError::kUnreachable));
  EXPECT_EQ(key_store_error(KeyStoreError::kUnavailable, "no bus").message(),
            "key store unavailable: no bus");
  EXPECT_EQ(key_store_error(KeyStoreError::kBackend, "too long").message(),
            "key store backend error: too long");
}

TEST(ProviderKeys, StoreFirstThenTheEnvironment) {
  struct Case {
    std::string name;
    std::string provider;
    std::optional<std::string> stored;
    std::optional<std::string> env;
    bool store_fails;
    std::string key;    // the key, or "error:" and the text
    std::string state;  // describe() of provider_key_state
  };
  for (const auto& c : std::vector<Case>{
           {"stored wins over the variable", "anthropic", "sk-stored", "sk-env", false, "sk-stored",
            "set:keychain"},
           {"an empty stored key is a key", "anthropic", "", "sk-env", false, "", "set:keychain"},
           {"an empty variable is a key", "gemini", std::nullopt, "", false, "", "set:env"},
           {"neither", "openai", std::nullopt, std::nullopt, false,
            "error:No API key for openai. Add one in Settings → Model access, or set "
            "OPENAI_API_KEY.",
            "not-set"},
           {"a failing store falls back to the variable", "fireworks", std::nullopt, "fw-env", true,
            "fw-env", "unavailable:bus is gone"},
           {"a failing store and no variable", "fireworks", std::nullopt, std::nullopt, true,
            "error:No API key for fireworks. Add one in Settings → Model access, or set "
            "FIREWORKS_API_KEY.",
            "unavailable:bus is gone"},
       }) {
    MemoryKeyStore store;
    if (c.stored) {
      ASSERT_TRUE(store.set(c.provider, *c.stored));
    }
    if (c.store_fails) store.fail_with(KeyStoreError::kUnavailable, "bus is gone");
    const ProviderInfo* info = find_provider(c.provider);
    ASSERT_NE(info, nullptr);
    ScopedEnv env(std::string(info->key_env_var), c.env);
    auto key = resolve_provider_key(store, c.provider);
    EXPECT_EQ(key ? *key : "error:" + key.error().message(), c.key) << c.name;
    EXPECT_EQ(describe(provider_key_state(store, c.provider)), c.state) << c.name;
  }
}

TEST(ProviderKeys, AVariableThatIsNotUtf8CountsAsUnset) {
  MemoryKeyStore store;
  ScopedEnv env("OPENAI_API_KEY", std::string("sk-\xFF"));
  EXPECT_FALSE(resolve_provider_key(store, "openai"));
  EXPECT_EQ(describe(provider_key_state(store, "openai")), "not-set");
}

TEST(ProviderKeys, AnUnknownProviderIsRefusedBeforeTheStoreIsAsked) {
  CountingKeyStore store;
  auto key = resolve_provider_key(store, "Gemini");
  ASSERT_FALSE(key);
  EXPECT_TRUE(key.error().is(ProviderError::kUnknownProvider));
  EXPECT_EQ(key.error().message(),
            "unknown provider `Gemini` — expected one of: anthropic, gemini, openai, fireworks");
  EXPECT_EQ(describe(provider_key_state(store, "Gemini")),
            "error:unknown provider `Gemini` — expected one of: anthropic, gemini, openai, "
            "fireworks");
  EXPECT_FALSE(provider_key_env_var("open ai"));
  EXPECT_EQ(provider_key_env_var("gemini"), "GEMINI_API_KEY");
  EXPECT_EQ(store.reads, 0);
}

TEST(MemoryKeyStore, MissingEntriesAreNotErrors) {
  MemoryKeyStore store;
  auto missing = store.get("anthropic");
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, std::nullopt);
  EXPECT_TRUE(store.remove("anthropic"));
  ASSERT_TRUE(store.set("anthropic", "a"));
  ASSERT_TRUE(store.set("anthropic", "b"));
  EXPECT_EQ(*store.get("anthropic"), "b");
  ASSERT_TRUE(store.remove("anthropic"));
  EXPECT_EQ(*store.get("anthropic"), std::nullopt);
  EXPECT_TRUE(store.probe());
  store.fail_with(KeyStoreError::kBackend, "write failed");
  auto failed = store.set("anthropic", "c");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "key store backend error: write failed");
  ASSERT_NE(failed.error().payload<KeyStoreDetail>(), nullptr);
  EXPECT_EQ(failed.error().payload<KeyStoreDetail>()->text, "write failed");
}

}  // namespace
}  // namespace pelr::providers
