#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/scratch_dir.h"
#include "host/data_folder.h"
#include "host/routing_commands.h"
#include "providers/model_routing.h"
#include "support/command_caller.h"
#include "support/fake_provider.h"
#include "support/fake_providers.h"
#include "support/provider_test_support.h"
#include "support/started_app.h"

namespace pelr::host {
namespace {

using providers::testing::FakeProvider;
using providers::testing::ScopedEnv;

json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

// One provider as the fake serves it: where its list and its model calls are,
// and a list of three usable models (a fast one, a strong one, one that
// reads pictures) in that provider's own form.
struct ProviderCase {
  std::string provider;
  std::string list_route;
  std::string list_answer;
  std::string call_route;
  std::string fast, strong, vision;
};

const std::vector<ProviderCase>& provider_cases() {
  static const std::vector<ProviderCase> cases{
      {"anthropic", "GET /v1/models",
       R"({"data":[{"id":"claude-fast","display_name":"Fast"},{"id":"claude-strong"},{"id":"claude-eye"}]})",
       "POST /v1/messages", "claude-fast", "claude-strong", "claude-eye"},
      {"gemini", "GET /v1beta/models",
       R"({"models":[{"name":"models/gemini-fast","supportedGenerationMethods":["generateContent"]},)"
       R"({"name":"models/gemini-strong","supportedGenerationMethods":["streamGenerateContent"]},)"
       R"({"name":"models/gemini-eye","supportedGenerationMethods":["generateContent"]},)"
       R"({"name":"models/embed-1","supportedGenerationMethods":["embedContent"]}]})",
       "POST /v1beta/models/gemini-strong:streamGenerateContent", "gemini-fast", "gemini-strong",
       "gemini-eye"},
      {"openai", "GET /v1/models",
       R"({"data":[{"id":"gpt-fast"},{"id":"gpt-strong"},{"id":"gpt-eye"},{"id":"text-embedding-3"}]})",
       "POST /v1/chat/completions", "gpt-fast", "gpt-strong", "gpt-eye"},
      {"fireworks", "GET /inference/v1/models",
       R"({"data":[{"id":"fw-fast","supports_image_input":false,"context_length":32000},)"
       R"({"id":"fw-strong","supports_image_input":false},{"id":"fw-eye","supports_image_input":true},)"
       R"({"id":"fw-embed","kind":"EMBEDDING_MODEL"}]})",
       "POST /inference/v1/chat/completions", "fw-fast", "fw-strong", "fw-eye"},
  };
  return cases;
}

// A started application whose four providers are the fake, each with a key
// in its variable.
class ProposeRouting : public ::testing::Test, protected test_support::CommandCaller {
 protected:
  ProposeRouting() : CommandCaller(routing_command_bodies(), state_) {
    EXPECT_TRUE(create_data_dir(scratch_.path() / "app"));
    auto started = test_support::start_app(scratch_.path() / "app", clock_);
    EXPECT_TRUE(started) << started.error();
    if (started) state_ = std::move(started->state);
  }

  // Serves `c`'s list once and answers the model call with `reply`.
  void serve(const ProviderCase& c, std::string_view reply) {
    fake_.script(c.list_route, json::Array{json::Object{{"json", parse(c.list_answer)}}});
    fake_.script(c.call_route, json::Array{json::Object{{"text", std::string(reply)}}});
  }

  static std::string args(std::string_view provider, std::string_view model,
                          std::string_view intent) {
    return R"({"provider":")" + std::string(provider) + R"(","model":")" + std::string(model) +
           R"(","intent":")" + std::string(intent) + R"("})";
  }

  test_support::FakeProviders providers_;
  FakeProvider& fake_ = providers_.fake();
  pelr::testing::ScratchDir scratch_;
  test_support::SteppingClock clock_;
  std::shared_ptr<const AppState> state_;
};

TEST_F(ProposeRouting, EachProviderAnswersWithRoutesForItsModels) {
  for (const ProviderCase& c : provider_cases()) {
    SCOPED_TRACE(c.provider);
    // Reading routed to a model that takes no pictures is dropped where the
    // list says so (fireworks), and a job named twice keeps its first valid
    // line; lines end in CRLF on purpose.
    serve(c, "conversation\t" + c.fast + "\tQuick to answer.\r\n" +   //
                 "reading\t" + c.fast + "\tCheap.\r\n" +              //
                 "reading\t" + c.vision + "\t  Reads pages.  \r\n" +  //
                 "drafting\t" + c.strong + "\r\n" +                   //
                 "conversation\t" + c.strong + "\tSecond thoughts.\r\n");
    std::string answer = ok("propose_routing", args(c.provider, c.strong, "balanced"));
    std::string reading_model = c.provider == "fireworks" ? c.vision : c.fast;
    std::string reading_reason = c.provider == "fireworks" ? "Reads pages." : "Cheap.";
    EXPECT_EQ(answer, R"([{"role":"conversation","model":")" + c.fast +
                          R"(","reason":"Quick to answer."},{"role":"reading","model":")" +
                          reading_model + R"(","reason":")" + reading_reason +
                          R"("},{"role":"drafting","model":")" + c.strong + R"(","reason":""}])");

    auto requests = fake_.requests();
    ASSERT_FALSE(requests.empty());
    // The call went to the named model with one user message: the request
    // text, no system prompt.
    const auto& call = requests.back();
    EXPECT_NE(call.body.find(c.strong), std::string::npos);
    EXPECT_NE(call.body.find("MODEL_ROUTING_REQUEST\\n"), std::string::npos);
    EXPECT_NE(
        call.body.find(std::string(providers::tier_sentence(providers::RoutingIntent::kBalanced))),
        std::string::npos);
    EXPECT_EQ(call.body.find("\"system\""), std::string::npos);
    EXPECT_EQ(call.body.find("systemInstruction"), std::string::npos);
    EXPECT_EQ(call.body.find("embed"), std::string::npos);
  }
}

TEST_F(ProposeRouting, AReplyThatCannotBeReadProposesNothing) {
  const ProviderCase& c = provider_cases()[0];
  for (std::string reply :
       {std::string(""), std::string("Use claude-strong for everything, it is the best."),
        std::string("conversation\\tclaude-fast\\tQuick.\n"),
        std::string("Conversation\tclaude-fast\tQuick.\nchat\tclaude-fast\n"),
        std::string("drafting\tclaude-unknown\tNot listed.\n")}) {
    SCOPED_TRACE(reply);
    serve(c, reply);
    EXPECT_EQ(ok("propose_routing", args("anthropic", "claude-strong", "budget")), "[]");
  }
}

TEST_F(ProposeRouting, FailuresAnswerTheirCauseAndStoreNothing) {
  const ProviderCase& anthropic = provider_cases()[0];
  EXPECT_EQ(error("propose_routing", args("mistral", "m", "powerful")),
            "unknown provider `mistral` — expected one of: anthropic, gemini, openai, fireworks");

  {
    ScopedEnv no_key("OPENAI_API_KEY", std::nullopt);
    EXPECT_EQ(error("propose_routing", args("openai", "gpt-strong", "powerful")),
              "No API key for openai. Add one in Settings → Model access, or set OPENAI_API_KEY.");
  }

  fake_.script(anthropic.list_route,
               json::Array{json::Object{{"body", "<html>not a list</html>"}}});
  EXPECT_TRUE(error("propose_routing", args("anthropic", "claude-strong", "powerful"))
                  .starts_with("could not reach anthropic: "));

  fake_.script(anthropic.list_route,
               json::Array{json::Object{{"json", parse(anthropic.list_answer)}}});
  fake_.script(anthropic.call_route,
               json::Array{json::Object{
                   {"status", 400},
                   {"json", parse(R"({"error":{"message":"model claude-strong is retired"}})")}}});
  EXPECT_EQ(error("propose_routing", args("anthropic", "claude-strong", "powerful")),
            "anthropic: model claude-strong is retired");

  EXPECT_TRUE(error("propose_routing", args("anthropic", "claude-strong", "cheap"))
                  .starts_with("invalid args `intent` for command `propose_routing`: unknown "
                               "variant `cheap`"));
  // The argument error stops the body before anything is sent.
  EXPECT_EQ(fake_.stats().count, 3);

  // Nothing was stored: no job is routed.
  ScopedEnv provider("PELLARION_PROVIDER", std::nullopt);
  ScopedEnv model("PELLARION_MODEL", std::nullopt);
  for (const RoleAssignmentRow& row : list_model_roles(*state_)) {
    EXPECT_EQ(row.source, AssignmentSource::kProviderDefault);
  }
}

}  // namespace
}  // namespace pelr::host
