/*
 * Tests how each provider's model list is read and how keys are verified against it. The parser
 * tests pass JSON straight to the parsers, which leave out entries they cannot use and do not
 * fail. The fixture points the base URLs of four providers at one scripted server, so the later
 * tests run the whole path from key and base URL through the request to the result. The two uses
 * treat failure differently: a listing that is refused or gets no answer falls back to a default
 * model, while verification reports a refused key but takes an outage as no verdict on it.
 */
#include "providers/model_list.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "providers/memory_key_store.h"
#include "providers/provider_id.h"
#include "providers/tool_error.h"
#include "support/fake_provider.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using testing::FakeProvider;
using testing::ScopedEnv;

std::vector<std::string> ids(const std::vector<ProviderModel>& models) {
  std::vector<std::string> out;
  for (const auto& model : models) out.push_back(model.id);
  return out;
}

// Compares models in their written form, where an attribute that is not known shows as a missing
// key and not as null or false.
std::string infos_json(const std::vector<ProviderModel>& models) {
  json::Array array;
  for (const auto& model : models) array.push_back(model_info_json(model_info_from(model)));
  return json::write(array);
}

// The text must be valid JSON, as the result is taken without a check. Replies meant to be
// unreadable are scripted as a raw "body" instead.
json::Value answer(std::string_view text) {
  return *json::parse(text);
}

// A model is kept by the start of its id (gpt-, chatgpt-, or o and a digit) and dropped again if
// the id names another use, such as realtime, tts, audio or image. Case counts, so GPT-4 is
// dropped, and an id that is not a string is skipped. The order of the answer is kept.
TEST(ModelListParsers, OpenAiKeepsChatModelsOnly) {
  EXPECT_EQ(
      ids(parse_openai_models(answer(
          R"({"data":[{"id":"gpt-test"},{"id":"gpt-test-realtime"},{"id":"text-test"},{"id":"o4-test"},{"id":"chatgpt-test"},{"id":"gpt-image-test"},{"id":7}]})"))),
      (std::vector<std::string>{"gpt-test", "o4-test", "chatgpt-test"}));
  EXPECT_EQ(
      ids(parse_openai_models(answer(
          R"({"data":[{"id":"gpt-4o"},{"id":"gpt-4o-mini-tts"},{"id":"text-embedding-3-large"},{"id":"chatgpt-4o-latest"},{"id":"o3-mini"},{"id":"gpt-image-1"},{"id":"davinci-002"},{"id":"o1-audio"},{"id":"GPT-4"}]})"))),
      (std::vector<std::string>{"gpt-4o", "chatgpt-4o-latest", "o3-mini"}));
}

TEST(ModelListParsers, GeminiKeepsModelsThatGenerate) {
  // A model needs a name and an array of methods that holds generateContent or
  // streamGenerateContent; either one will do, as y and big show. The string in models/z is not an
  // array, so that entry is dropped although its text matches. The prefix "models/" is removed
  // where present.
  auto models = parse_gemini_models(answer(R"({"models":[
      {"name":"models/x","displayName":"X","inputTokenLimit":1048576,"outputTokenLimit":65536,"thinking":true,"supportedGenerationMethods":["generateContent","streamGenerateContent"]},
      {"name":"models/e","supportedGenerationMethods":["embedContent"]},
      {"name":"y","supportedGenerationMethods":["generateContent"],"inputTokenLimit":2.0},
      {"name":"models/z","supportedGenerationMethods":"streamGenerateContent"},
      {"supportedGenerationMethods":["streamGenerateContent"]},
      {"name":"models/big","supportedGenerationMethods":["streamGenerateContent"],"inputTokenLimit":4294967297}]})"));
  EXPECT_EQ(ids(models), (std::vector<std::string>{"x", "y", "big"}));
  EXPECT_EQ(models[0],
            (ProviderModel{"x", "X", 1048576, 65536, std::nullopt, std::nullopt, true, false}));
  // 2.0 is not written as an integer, so the limit counts as unknown while the model itself is
  // kept.
  EXPECT_EQ(models[1].context_window, std::nullopt);
  // 4294967297 is 2^32 + 1, which leaves 1 in 32 bits.
  EXPECT_EQ(models[2].context_window, 1u);  // the low 32 bits
}

TEST(ModelListParsers, AnthropicAndFireworksAttributes) {
  EXPECT_EQ(
      infos_json(parse_anthropic_models(answer(
          R"({"data":[{"id":"claude-a","display_name":"Claude A"},{"id":"claude-b","display_name":null},{"name":"no id"}]})"))),
      R"([{"id":"claude-a","displayName":"Claude A","embedding":false},{"id":"claude-b","embedding":false}])");
  // An attribute of the wrong type, such as "8k" or 1 here, is left out as if absent and does not
  // cost the model its place. Only an entry without an id is dropped. For Fireworks the kind
  // EMBEDDING_MODEL sets embedding, and another kind or none gives false.
  EXPECT_EQ(
      infos_json(parse_fireworks_models(answer(R"({"data":[
          {"id":"accounts/f/models/chat","context_length":131072,"supports_tools":true,"supports_image_input":false,"kind":"HF_BASE_MODEL"},
          {"id":"accounts/f/models/embed","kind":"EMBEDDING_MODEL"},
          {"id":"accounts/f/models/odd","context_length":"8k","supports_tools":1}]})"))),
      R"([{"id":"accounts/f/models/chat","supportsImageInput":false,"supportsTools":true,"contextWindow":131072,"embedding":false},)"
      R"({"id":"accounts/f/models/embed","embedding":true},{"id":"accounts/f/models/odd","embedding":false}])");
}

TEST(ModelListParsers, AnswersWithoutTheListGiveNothing) {
  // Valid JSON of the wrong shape gives an empty list and no error, so callers cannot tell it from
  // a list in which nothing was usable.
  for (std::string_view text : {R"([])", R"({"data":{}})", R"({"models":[]})", R"("data")",
                                R"({"other":[{"id":"gpt-x"}]})"}) {
    EXPECT_TRUE(parse_openai_models(answer(text)).empty()) << text;
    EXPECT_TRUE(parse_gemini_models(answer(text)).empty()) << text;
  }
  EXPECT_EQ(models_url("https://h/v1"), "https://h/v1/models");
  // A model made from its id alone has no embedding key, whereas a parsed one has it even when
  // false. The fallback models below are written this way too.
  EXPECT_EQ(json::write(model_info_json(model_info_from(new_model_info("m")))), R"({"id":"m"})");
}

class ModelListingTest : public ::testing::Test {
 protected:
  FakeProvider fake_;
  // Declared after the server, so the variables are put back before the server they point to goes
  // away.
  std::vector<std::unique_ptr<ScopedEnv>> env_;

  void SetUp() override {
    env_.push_back(std::make_unique<ScopedEnv>("SKEIN_ANTHROPIC_BASE_URL", fake_.url("/v1")));
    env_.push_back(std::make_unique<ScopedEnv>("SKEIN_GEMINI_BASE_URL", fake_.url("/v1beta")));
    // The slash at the end is deliberate. The request must still go to /v1/models and not
    // /v1//models, or the scripted route would not match and the 401 case for openai would lose
    // its message.
    env_.push_back(std::make_unique<ScopedEnv>("SKEIN_OPENAI_BASE_URL", fake_.url("/v1/")));
    env_.push_back(
        std::make_unique<ScopedEnv>("SKEIN_FIREWORKS_BASE_URL", fake_.url("/inference/v1")));
  }

  void answer_with(std::string_view route, json::Value reply) {
    fake_.script(route, json::Array{std::move(reply)});
  }
};

// Four ways to end up without a usable model: a 401, a list whose only entry is filtered out, an
// array where an object belongs, and no server at all. Each gives a successful result with the
// provider's one default model, so success here does not show that the key works.
TEST_F(ModelListingTest, AListingThatFailsFallsBackToTheDefaultModel) {
  answer_with("GET /v1/models",
              json::Object{{"status", 401},
                           {"json", json::Object{{"error", json::Object{{"message", "bad"}}}}}});
  auto refused = fetch_model_list("anthropic", "sk-ant");
  ASSERT_TRUE(refused);
  EXPECT_EQ(infos_json(*refused), R"([{"id":"claude-opus-4-8"}])");
  auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v1/models");
  EXPECT_EQ(requests[0].header("x-api-key"), "sk-ant");
  EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");

  answer_with("GET /v1/models", json::Object{{"json", answer(R"({"data":[{"id":"davinci"}]})")}});
  EXPECT_EQ(ids(*fetch_model_list("openai", "sk-oa")),
            std::vector<std::string>{"gpt-5-chat-latest"});
  EXPECT_EQ(fake_.requests().back().header("authorization"), "Bearer sk-oa");

  answer_with("GET /v1beta/models", json::Object{{"json", json::Array{}}});
  EXPECT_EQ(ids(*fetch_model_list("gemini", "gm")),
            std::vector<std::string>{"gemini-flash-latest"});
  EXPECT_EQ(fake_.requests().back().header("x-goog-api-key"), "gm");

  // Overrides the fixture's value until the end of this test; nothing listens on the port.
  ScopedEnv nowhere("SKEIN_FIREWORKS_BASE_URL",
                    "http://127.0.0.1:" + std::to_string(testing::unused_port()) + "/inference/v1");
  EXPECT_EQ(ids(*fetch_model_list("fireworks", "fw")),
            std::vector<std::string>{"accounts/fireworks/models/kimi-k3"});
}

TEST_F(ModelListingTest, ListModelsResolvesTheKeyAndReportsAnUnreadableAnswer) {
  MemoryKeyStore store;
  ASSERT_TRUE(store.set("fireworks", "fw-key"));
  answer_with(
      "GET /inference/v1/models",
      json::Object{
          {"json", answer(R"({"data":[{"id":"a","kind":"EMBEDDING_MODEL"},{"id":"b"}]})")}});
  auto listed = list_models(store, "fireworks");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  // Embedding models stay in the list and are only marked, so it is left to the users of the list
  // to pass over them.
  EXPECT_EQ(listed->at(0).embedding, true);
  EXPECT_EQ(fake_.requests().back().header("authorization"), "Bearer fw-key");

  // A successful reply that is not JSON at all is an error, unlike the JSON of the wrong shape
  // above, which falls back to the default model.
  answer_with("GET /inference/v1/models", json::Object{{"body", "<html>maintenance</html>"}});
  auto broken = list_models(store, "fireworks");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is(ProviderError::kUnreachable));
  EXPECT_TRUE(broken.error().message().starts_with("could not reach fireworks: "))
      << broken.error().message();

  // The store holds a key for fireworks only. The variable is cleared so that a key set on the
  // machine running the test cannot be found in its place.
  ScopedEnv no_key("OPENAI_API_KEY", std::nullopt);
  auto missing = list_models(store, "openai");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(ProviderError::kMissingKey));
  auto unknown = list_models(store, "Fireworks");
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().is(ProviderError::kUnknownProvider));
  // Only the two fireworks listings were sent. A missing key and an unknown provider, whose id is
  // matched by exact case, are both refused before any request.
  EXPECT_EQ(fake_.stats().count, 2);
}

TEST_F(ModelListingTest, VerificationRefusesKeysTheProviderRefuses) {
  struct Case {
    std::string name;
    std::string provider;
    std::string route;
    json::Value reply;
    std::string outcome;  // "ok" or the error text
  };
  auto error_json = [](int status, std::string_view body) {
    return json::Object{{"status", status}, {"json", answer(body)}};
  };
  // A 401 or 403 counts against the key, and a 503 does not. Gemini reports an invalid key as a
  // 400, so there the status is not enough: the reply marked API_KEY_INVALID fails and the one
  // about the location passes. A 403 whose body has no JSON message is told by its status phrase.
  // The last row takes the expected text from the parser itself, so new wording there does not
  // break it.
  std::vector<Case> cases{
      {"a listed model", "anthropic", "GET /v1/models",
       json::Object{{"json", answer(R"({"data":[{"id":"claude-x"}]})")}}, "ok"},
      {"401", "openai", "GET /v1/models",
       error_json(401, R"({"error":{"message":"Incorrect API key provided"}})"),
       "key verification failed for provider: openai: Incorrect API key provided"},
      {"403 without a message", "anthropic", "GET /v1/models",
       json::Object{{"status", 403}, {"body", "denied"}},
       "key verification failed for provider: anthropic: HTTP 403 Forbidden"},
      {"gemini's invalid key", "gemini", "GET /v1beta/models",
       error_json(
           400,
           R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT","details":[{"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":"API_KEY_INVALID"}]}})"),
       "key verification failed for provider: gemini: API key not valid. Please pass a valid API "
       "key."},
      {"another 400 of gemini", "gemini", "GET /v1beta/models",
       error_json(400, R"({"error":{"message":"location not supported"}})"), "ok"},
      {"a server failure says nothing of the key", "fireworks", "GET /inference/v1/models",
       json::Object{{"status", 503}, {"body", "busy"}}, "ok"},
      {"a success that is no list", "openai", "GET /v1/models", json::Object{{"body", "not json"}},
       "key verification failed for provider: " + json::parse("not json").error().message()},
  };
  for (const Case& c : cases) {
    answer_with(c.route, c.reply);
    auto verified = ProviderKeyVerifier().verify(c.provider, "the-key");
    // Success is written as "ok", so that one comparison covers both outcomes and a failure prints
    // the text received.
    EXPECT_EQ(verified ? "ok" : verified.error().message(), c.outcome) << c.name;
  }
}

TEST_F(ModelListingTest, VerificationOfKeysThatCannotBeSentOrProvidersThatCannotBeReached) {
  auto unknown = verify_provider_key("OpenAI", "k");
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().is(ProviderError::kUnknownProvider));

  // The line break makes the key unfit for a header, so the request is refused before it is sent.
  // The message must not quote the key, and the count of 0 shows that the server saw nothing.
  auto broken = verify_provider_key("openai", "sk-1\nx-evil: 1");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is(ProviderError::kVerificationFailed));
  EXPECT_EQ(broken.error().message().find("sk-1"), std::string::npos);
  EXPECT_EQ(fake_.stats().count, 0);

  ScopedEnv nowhere("SKEIN_OPENAI_BASE_URL",
                    "http://127.0.0.1:" + std::to_string(testing::unused_port()) + "/v1");
  // An unreachable provider passes, so a true result means that the key was not refused, not that
  // it was accepted.
  EXPECT_TRUE(verify_provider_key("openai", "sk-1"));
}

}  // namespace
}  // namespace pelr::providers
