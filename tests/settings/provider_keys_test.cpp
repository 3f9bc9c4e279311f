// The provider key commands and model lists against a running application,
// keys in a private gnome-keyring and every provider played by the fake
// provider over HTTP.

#include <gtest/gtest.h>

#include "actors/log_capture.h"
#include "settings_fixture.h"

namespace pelr::settings {
namespace {

using testing::ScopedEnv;
using testing::SettingsApp;

using ProviderKeyCommands = SettingsApp;

// Builds the exact answer of list_provider_key_states, with providers in fixed order. The
// arguments are finished JSON objects, such as the constants below, and are inserted unquoted.
std::string states(std::string_view anthropic, std::string_view gemini, std::string_view openai,
                   std::string_view fireworks) {
  auto row = [](std::string_view provider, std::string_view status) {
    return R"({"provider":")" + std::string(provider) + R"(","status":)" + std::string(status) +
           "}";
  };
  return "[" + row("anthropic", anthropic) + "," + row("gemini", gemini) + "," +
         row("openai", openai) + "," + row("fireworks", fireworks) + "]";
}

// A key that is not set has no source member, unlike the two forms below.
constexpr std::string_view kNotSet = R"({"status":"notSet"})";
constexpr std::string_view kKeychain = R"({"status":"set","source":"keychain"})";
constexpr std::string_view kEnv = R"({"status":"set","source":"env"})";

// The key is pasted in without JSON escaping, so it must not contain quotes or backslashes.
std::string key_args(std::string_view provider, std::string_view key) {
  return R"({"provider":")" + std::string(provider) + R"(","key":")" + std::string(key) + R"("})";
}

TEST_F(ProviderKeyCommands, KeyStatesComeFromTheKeychainThenTheEnvironment) {
  EXPECT_EQ(ok("list_provider_key_states", "{}"), states(kNotSet, kNotSet, kNotSet, kNotSet));

  ScopedEnv gemini("GEMINI_API_KEY", "");  // present, though empty
  ScopedEnv openai("OPENAI_API_KEY", "sk-env");
  // OpenAI now has a key in both places, and the expected state is keychain: the stored key wins
  // over the environment.
  ASSERT_TRUE(state().key_store->set("openai", "sk-stored"));
  // An empty stored key still counts as set, as the fireworks state below shows.
  ASSERT_TRUE(state().key_store->set("fireworks", ""));
  EXPECT_EQ(ok("list_provider_key_states", "{}"), states(kNotSet, kEnv, kKeychain, kKeychain));

  // Removing the stored key leaves the environment's in use.
  EXPECT_EQ(ok("delete_provider_key", R"({"provider":"openai"})"), "null");
  EXPECT_EQ(ok("delete_provider_key", R"({"provider":"anthropic"})"), "null");  // none stored
  EXPECT_EQ(ok("list_provider_key_states", "{}"), states(kNotSet, kEnv, kEnv, kKeychain));
  // The star unwraps the result of the read, and the nullopt inside says that the read worked and
  // found no key.
  EXPECT_EQ(*state().key_store->get("openai"), std::nullopt);
}

// Walks a key through verification, storing and the first choice of provider, then repeats it with
// a second provider to show that the choice is made once.
TEST_F(ProviderKeyCommands, AVerifiedKeyIsStoredAsSentAndTheFirstNamesTheProvider) {
  script_models("openai", R"([{"json":{"data":[{"id":"gpt-5"}]}}])");
  script_models("anthropic", R"([{"json":{"data":[{"id":"claude-x"}]}}])");

  EXPECT_EQ(ok("set_provider_key", key_args("openai", " sk-open ")), "null");
  auto requests = fake_.requests();
  // Setting a key makes exactly one request, the model listing that was scripted, and its success
  // is what verifies the key.
  ASSERT_EQ(requests.size(), 1u);
  // The two spaces are meant: one ends "Bearer " and the other opens the key, which is sent
  // untrimmed and stored the same way.
  EXPECT_EQ(requests[0].header("authorization"), "Bearer  sk-open ");
  EXPECT_EQ(*state().key_store->get("openai"), " sk-open ");
  EXPECT_EQ(ok("list_provider_key_states", "{}"), states(kNotSet, kNotSet, kKeychain, kNotSet));
  // Storing the first key also records its provider as the selection, with an empty model because
  // the command names none.
  const std::string chosen =
      R"({"modelTier":"desktopByok","providerSelection":{"provider":"openai","model":""},)"
      R"("roleSelections":[],"corpusMode":"none"})";
  EXPECT_EQ(ok("get_deployment_settings", "{}"), chosen);

  // A later key, for another provider, leaves the selection as it is.
  EXPECT_EQ(ok("set_provider_key", key_args("anthropic", "sk-ant")), "null");
  // Anthropic gets its key in the x-api-key header, not as a bearer token.
  EXPECT_EQ(fake_.requests().back().header("x-api-key"), "sk-ant");
  EXPECT_EQ(ok("get_deployment_settings", "{}"), chosen);
  // Two keys were stored but just one settings event, the one made by the first key.
  EXPECT_EQ(settings_events(), 1u);
}

TEST_F(ProviderKeyCommands, ARefusedKeyIsNeitherStoredNorLoggedNorQuoted) {
  // Capturing starts before the first command, so the search at the end covers the refused
  // attempts as well as the kept key.
  actors::testing::LogCapture log;
  const std::string key = "sk-wrong-7f3a";
  struct Case {
    std::string provider;
    std::string reply;
    std::string error;
  };
  // There are three ways to be refused. OpenAI's message echoes the key, which must come back as
  // <redacted>. Anthropic's 403 has a plain body, so the status line stands in for a message.
  // Gemini answers 400 rather than 401 or 403, and is refused with the provider's own message.
  for (
      const Case& c : std::vector<Case>{
          {"openai",
           R"({"status":401,"json":{"error":{"message":"Incorrect API key provided: sk-wrong-7f3a"}}})",
           "key verification failed for provider: openai: Incorrect API key provided: <redacted>"},
          {"anthropic", R"({"status":403,"body":"denied"})",
           "key verification failed for provider: anthropic: HTTP 403 Forbidden"},
          {"gemini",
           R"({"status":400,"json":{"error":{"message":"API key not valid.","details":[{"reason":"API_KEY_INVALID"}]}}})",
           "key verification failed for provider: gemini: API key not valid."},
      }) {
    script_models(c.provider, "[" + c.reply + "]");
    EXPECT_EQ(error("set_provider_key", key_args(c.provider, key)), c.error) << c.provider;
    EXPECT_EQ(*state().key_store->get(c.provider), std::nullopt);
  }
  EXPECT_EQ(ok("list_provider_key_states", "{}"), states(kNotSet, kNotSet, kNotSet, kNotSet));
  // A refused key does not select its provider, so no settings event appears.
  EXPECT_EQ(settings_events(), 0u);

  // A provider that cannot be reached says nothing about the key: it is kept.
  script_models("fireworks", R"([{"status":503,"body":"busy"}])");
  // A 503 is not a verdict on the key, so the command succeeds, unlike the refusals above.
  EXPECT_EQ(ok("set_provider_key", key_args("fireworks", key)), "null");

  // Both the message and the field values are searched, at five levels down to trace. A failed
  // field check prints the field's name and not its value.
  for (auto level : {base::LogLevel::kError, base::LogLevel::kWarn, base::LogLevel::kInfo,
                     base::LogLevel::kDebug, base::LogLevel::kTrace}) {
    for (const base::LogRecord& record : log.records_at(level)) {
      EXPECT_EQ(record.message.find(key), std::string::npos) << record.message;
      for (const auto& field : record.fields) {
        EXPECT_EQ(field.value.find(key), std::string::npos) << field.name;
      }
    }
  }
}

// Provider names are matched with their letter case here too, so "Anthropic" is unknown to the
// three commands that take a provider.
TEST_F(ProviderKeyCommands, UnknownProvidersAndArgumentErrors) {
  const std::string unknown =
      "unknown provider `Anthropic` — expected one of: anthropic, gemini, openai, fireworks";
  struct Case {
    const char* command;
    std::string args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"set_provider_key", key_args("Anthropic", "k"), unknown},
           {"delete_provider_key", R"({"provider":"Anthropic"})", unknown},
           {"list_provider_models", R"({"provider":"Anthropic"})", unknown},
           {"set_provider_key", R"({"key":"k"})",
            "invalid args `provider` for command `set_provider_key`: command set_provider_key "
            "missing required key provider"},
           {"set_provider_key", R"({"provider":"openai"})",
            "invalid args `key` for command `set_provider_key`: command set_provider_key missing "
            "required key key"},
           {"set_provider_key", R"({"provider":"openai","key":null})",
            "invalid args `key` for command `set_provider_key`: invalid type: null, expected a "
            "string"},
           {"delete_provider_key", "{}",
            "invalid args `provider` for command `delete_provider_key`: command "
            "delete_provider_key missing required key provider"},
           {"list_provider_models", R"({"provider":1})",
            "invalid args `provider` for command `list_provider_models`: invalid type: integer "
            "`1`, expected a string"},
       }) {
    EXPECT_EQ(error(c.command, c.args), c.error) << c.command << " " << c.args;
  }
  // The count of zero shows that these errors are found before a request goes out, so no key
  // reaches a provider.
  EXPECT_EQ(fake_.stats().count, 0);
}

// Covers three answers of the model list: an error without a key, the provider's own list, and a
// fallback when the listing fails.
TEST_F(ProviderKeyCommands, ModelListsNeedAKeyAndKeepTheProvidersOrder) {
  EXPECT_EQ(error("list_provider_models", R"({"provider":"fireworks"})"),
            "No API key for fireworks. Add one in Settings → Model access, or set "
            "FIREWORKS_API_KEY.");

  // The key goes straight into the store. Setting it by command would verify it and use up the
  // first scripted reply.
  ASSERT_TRUE(state().key_store->set("fireworks", "fw-key"));
  // Two replies are scripted and taken in order: the first listing gets the models, the second
  // gets the 500.
  script_models("fireworks", R"([{"json":{"data":[
      {"id":"accounts/f/models/big","context_length":131072,"supports_tools":true,
       "supports_image_input":false},
      {"id":"accounts/f/models/embed","kind":"EMBEDDING_MODEL"}]}},
      {"status":500,"body":"down"}])");
  // Members the provider did not send are left out rather than guessed: the second model has just
  // its id and the embedding flag, which follows from its kind. The context_length of 131072 comes
  // back as contextWindow.
  EXPECT_EQ(
      ok("list_provider_models", R"({"provider":"fireworks"})"),
      R"([{"id":"accounts/f/models/big","supportsImageInput":false,"supportsTools":true,)"
      R"("contextWindow":131072,"embedding":false},{"id":"accounts/f/models/embed","embedding":true}])");
  EXPECT_EQ(fake_.requests().back().header("authorization"), "Bearer fw-key");

  // A listing that fails gives the provider's default model alone.
  const std::string fallback = ok("list_provider_models", R"({"provider":"fireworks"})");
  auto parsed = json::parse(fallback);
  // The checks run from left to right, so the size is read only once the text has parsed as an
  // array.
  ASSERT_TRUE(parsed && parsed->as_array() && parsed->as_array()->size() == 1) << fallback;
  // The expected id is read from the provider table, so a new default model does not break the
  // test. The fallback carries an id and no other member.
  EXPECT_EQ(
      fallback,
      R"([{"id":")" + std::string(providers::find_provider("fireworks")->default_model) + R"("}])");
}

TEST_F(ProviderKeyCommands, WithTheSettingsActorGoneTheKeyIsStillStored) {
  // An empty model list is enough to verify a key: what counts is that the listing succeeded, not
  // what it holds.
  script_models("gemini", R"([{"json":{"models":[]}}])");
  state().settings.terminate();
  // Waiting for the end makes sure the command below meets a stopped actor.
  state().settings.ended().wait();
  EXPECT_EQ(ok("set_provider_key", key_args("gemini", "gm-1")), "null");
  EXPECT_EQ(*state().key_store->get("gemini"), "gm-1");
  // The ask failed, so the selection was recorded all the same.
  EXPECT_EQ(settings_events(), 1u);
}

}  // namespace
}  // namespace pelr::settings
