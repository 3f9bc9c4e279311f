#include "providers/provider_client.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "providers/fanout.h"
#include "providers/memory_key_store.h"
#include "providers/model_list.h"
#include "providers/provider_id.h"
#include "support/fake_provider.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using testing::FakeProvider;
using testing::ScopedEnv;

TEST(ResolveBaseUrl, ExplicitThenTheVariableThenTheDefault) {
  struct Case {
    std::optional<std::string> variable;
    std::optional<std::string_view> explicit_value;
    std::string result;
  };
  for (const auto& c : std::vector<Case>{
           {std::nullopt, std::nullopt, "https://default/v1"},
           {"  http://127.0.0.1:9/v1//  ", std::nullopt, "http://127.0.0.1:9/v1"},
           {"   ", std::nullopt, "https://default/v1"},
           {"", std::nullopt, "https://default/v1"},
           {"\u00A0https://proxy.example/v1/\u3000", std::nullopt, "https://proxy.example/v1"},
           {"https://env/v1", "https://explicit/v1/", "https://explicit/v1"},
           {"https://env/v1", " \t ", "https://env/v1"},
           {std::string("https://bad\xFF/v1"), std::nullopt, "https://default/v1"},
       }) {
    ScopedEnv env("SKEIN_OPENAI_BASE_URL", c.variable);
    EXPECT_EQ(resolve_base_url("openai", c.explicit_value, "https://default/v1///"), c.result)
        << c.variable.value_or("(unset)");
  }
  ScopedEnv other("SKEIN_GEMINI_BASE_URL", "https://only-gemini/v1beta");
  ScopedEnv unset("SKEIN_OPENAI_BASE_URL", std::nullopt);
  EXPECT_EQ(resolve_base_url("openai", std::nullopt, "https://default/v1"), "https://default/v1");
  ScopedEnv fireworks("SKEIN_FIREWORKS_BASE_URL", "https://fw/inference/v1/");
  EXPECT_EQ(resolve_base_url("fireworks", std::nullopt, "x"), "https://fw/inference/v1");
}

// What the transfer would send as Basic authorisation is refused, and only
// that: an "@" after the host is part of the path, query or fragment.
TEST(CheckBaseUrl, RefusesUserInformationNamingTheVariableAlone) {
  struct Case {
    std::string address;
    bool refused;
  };
  const std::vector<Case> cases{
      {"https://proxy.example/v1", false},
      {"http://user@127.0.0.1:9/v1", true},
      {"http://user:hunter2@127.0.0.1:9/v1", true},
      {"https://me%40corp.example:hunter2@proxy.example/v1", true},
      {"http://:hunter2@127.0.0.1:9/v1", true},
      {"http://@127.0.0.1:9/v1", true},
      {"HTTPS://user:hunter2@proxy.example", true},
      {"http:/user:hunter2@127.0.0.1:9/v1", true},
      {"user:hunter2@127.0.0.1:9/v1", true},
      {"http://user:hunter2@[::1]:8080/v1", true},
      {"http://[::1]:8080/v1", false},
      {"https://proxy.example/teams/@legal/v1", false},
      {"https://proxy.example/v1?as=me@corp.example", false},
      {"https://proxy.example/v1#me@corp.example", false},
      {"https://proxy.example/me%40corp/v1", false},
  };
  for (const ProviderInfo& provider : provider_table()) {
    const std::string variable = base_url_variable(provider.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(variable + "=" + c.address);
      Result<void> checked = check_base_url(provider.name, c.address);
      ASSERT_EQ(checked.has_value(), !c.refused);
      if (checked) continue;
      EXPECT_EQ(checked.error().message(),
                variable +
                    " holds an address with a user name or password, so nothing was sent to it; "
                    "remove them from the address.");
      EXPECT_EQ(checked.error().message().find("hunter2"), std::string::npos);
    }
  }
  EXPECT_EQ(base_url_variable("fireworks"), "SKEIN_FIREWORKS_BASE_URL");
}

TEST(BuildProviderClient, UnknownProvidersAndMissingKeys) {
  MemoryKeyStore store;
  auto unknown = build_provider_client(store, "Anthropic", "m");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(),
            "unknown provider `Anthropic` — expected one of: anthropic, gemini, openai, fireworks");
  ScopedEnv no_key("OPENAI_API_KEY", std::nullopt);
  auto missing = build_provider_client(store, "openai", std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "No API key for openai. Add one in Settings → Model access, or set OPENAI_API_KEY.");
}

// The built client is checked by what reaches the provider: address, key
// header, model and token-cap member.
class BuildProviderClientTest : public ::testing::Test {
 protected:
  FakeProvider fake_;
  MemoryKeyStore store_;

  testing::RecordedRequest call(std::string_view provider, std::optional<std::string> model,
                                std::string_view route, std::string_view name) {
    fake_.script(route, json::Array{json::Object{{"text", "ok"}}});
    auto client = build_provider_client(store_, provider, std::move(model));
    EXPECT_TRUE(client) << (client ? "" : client.error().message());
    if (!client) return {};
    EXPECT_EQ((*client)->name(), name);
    auto text = collect_reply(**client, ModelRequest{"t", {}}, {});
    EXPECT_TRUE(text) << (text ? "" : text.error().message());
    return fake_.requests().back();
  }
};

TEST_F(BuildProviderClientTest, FireworksUsesTheOpenAiApiUnderItsOwnName) {
  ASSERT_TRUE(store_.set("fireworks", "fw-stored"));
  ScopedEnv key("FIREWORKS_API_KEY", "fw-env");
  ScopedEnv base("SKEIN_FIREWORKS_BASE_URL", "  " + fake_.url("/inference/v1") + "//  ");
  auto request =
      call("fireworks", "accounts/x/models/y", "POST /inference/v1/chat/completions", "fireworks");
  EXPECT_EQ(request.header("authorization"), "Bearer fw-stored");
  auto body = *json::parse(request.body);
  EXPECT_EQ(*body.get("model").as_string(), "accounts/x/models/y");
  EXPECT_EQ(body.get("max_tokens").as_u64(), 8192u);
  EXPECT_EQ(body.find("max_completion_tokens"), nullptr);
}

TEST_F(BuildProviderClientTest, DefaultModelsAndAnEmptyModel) {
  ScopedEnv key("GEMINI_API_KEY", "gm-env");
  ScopedEnv base("SKEIN_GEMINI_BASE_URL", fake_.url("/v1beta"));
  auto by_default = call("gemini", std::nullopt,
                         "POST /v1beta/models/gemini-flash-latest:streamGenerateContent", "gemini");
  EXPECT_EQ(by_default.header("x-goog-api-key"), "gm-env");
  auto body = *json::parse(by_default.body);
  EXPECT_EQ(body.get("generationConfig").get("maxOutputTokens").as_u64(), 8192u);

  ScopedEnv openai_key("OPENAI_API_KEY", "sk-oa");
  ScopedEnv openai_base("SKEIN_OPENAI_BASE_URL", fake_.url("/v1"));
  auto empty = call("openai", "", "POST /v1/chat/completions", "openai");
  auto openai_body = *json::parse(empty.body);
  EXPECT_EQ(*openai_body.get("model").as_string(), "");
  EXPECT_EQ(openai_body.get("max_completion_tokens").as_u64(), 8192u);

  ScopedEnv anthropic_key("ANTHROPIC_API_KEY", "sk-ant");
  ScopedEnv anthropic_base("SKEIN_ANTHROPIC_BASE_URL", fake_.url("/v1/"));
  auto anthropic = call("anthropic", std::nullopt, "POST /v1/messages", "anthropic");
  auto anthropic_body = *json::parse(anthropic.body);
  EXPECT_EQ(*anthropic_body.get("model").as_string(), "claude-opus-4-8");
  EXPECT_EQ(anthropic.header("x-api-key"), "sk-ant");
}

TEST_F(BuildProviderClientTest, AnOverrideToAPlainHttpHostElsewhereIsRefusedWhenSending) {
  ScopedEnv key("OPENAI_API_KEY", "sk-oa");
  ScopedEnv base("SKEIN_OPENAI_BASE_URL", "http://api.example.com/v1");
  auto client = build_provider_client(store_, "openai", "gpt-x");
  ASSERT_TRUE(client);
  auto text = collect_reply(**client, ModelRequest{"t", {}}, {});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message(),
            "the request address must use https (plain http only to this computer)");
}

// Over real HTTP: with credentials in the override, no call, model list or
// key check reaches the provider, and the refusal never quotes the address.
TEST_F(BuildProviderClientTest, CredentialsInAnOverrideSendNothing) {
  const std::string fake = fake_.url("/v1");
  const std::string with_credentials = "http://user:hunter2@" + fake.substr(fake.find("//") + 2);
  for (const ProviderInfo& provider : provider_table()) {
    const std::string variable = base_url_variable(provider.name);
    SCOPED_TRACE(variable);
    ScopedEnv key(std::string(provider.key_env_var), "k-env");
    ScopedEnv base(variable, with_credentials);
    const std::string refusal =
        variable +
        " holds an address with a user name or password, so nothing was sent to it; remove them "
        "from the address.";

    auto client = build_provider_client(store_, provider.name, "m");
    ASSERT_TRUE(client) << client.error().message();
    auto text =
        collect_reply(**client, ModelRequest{"t", {text_message(MessageRole::kUser, "hi")}}, {});
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message(), refusal);
    auto models = fetch_model_list(provider.name, "k-env");
    ASSERT_FALSE(models);
    EXPECT_EQ(models.error().message(), refusal);
    auto verified = verify_provider_key(provider.name, "k-env");
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().message(), "key verification failed for provider: " + refusal);
  }
  EXPECT_EQ(fake_.stats().count, 0);
}

}  // namespace
}  // namespace pelr::providers
