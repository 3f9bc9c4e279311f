// Replies that never end, end too slowly, or carry nothing readable, and a
// request that takes longer to send than the silence limit: each through the
// fake provider over HTTP, in every provider's API.

#include <gtest/gtest.h>

#include "providers/anthropic_client.h"
#include "providers/gemini_client.h"
#include "providers/openai_client.h"
#include "providers/tool_error.h"
#include "support/fake_provider.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using namespace std::chrono_literals;
using testing::FakeProvider;
using testing::RecordingClock;
using testing::test_http_config;

ModelRequest question(std::string text = "What is the term?") {
  return ModelRequest{"tabular-7", {{MessageRole::kUser, {ContentBlock{TextContent{text}}}}}};
}

struct Api {
  std::string label;
  std::string route;
};

const std::vector<Api>& apis() {
  static const std::vector<Api> all{
      {"anthropic", "POST /v1/messages"},
      {"gemini", "POST /v1beta/models/gemini-test:streamGenerateContent"},
      {"openai", "POST /v1/chat/completions"}};
  return all;
}

class ReplyBoundsTest : public ::testing::Test {
 protected:
  FakeProvider fake_;
  RecordingClock clock_;
  HttpConfig http_ = test_http_config(clock_, 2s, 0);

  std::shared_ptr<const ModelClient> client(std::string_view label) const {
    if (label == "anthropic") {
      return std::make_shared<AnthropicClient>("sk-ant-test", "claude-test", fake_.url("/v1"),
                                               http_, 8192, true);
    }
    if (label == "gemini") {
      return std::make_shared<GeminiClient>("gm-test", "gemini-test", fake_.url("/v1beta"), http_,
                                            8192);
    }
    return std::make_shared<OpenAiClient>("openai", "sk-oa-test", "gpt-test", fake_.url("/v1"),
                                          http_, 8192);
  }

  struct Run {
    std::string text;  // every text delta delivered, joined
    Result<StopReason> result;
  };
  Run stream(std::string_view label, ModelRequest request = question()) {
    std::string text;
    auto result =
        client(label)->stream(std::move(request), {}, [&](const StreamEvent& e) -> Result<void> {
          if (const auto* chunk = std::get_if<MessageChunk>(&e)) {
            text += std::get<TextContent>(chunk->content).text;
          }
          return {};
        });
    return {std::move(text), std::move(result)};
  }
};

TEST_F(ReplyBoundsTest, AnEndlessReplyStopsAtFourMebibytesWithWhatCameBeforeDelivered) {
  for (const Api& api : apis()) {
    fake_.script(api.route, json::Array{json::Object{{"endless", true}}});
    auto run = stream(api.label);
    ASSERT_FALSE(run.result) << api.label;
    EXPECT_TRUE(run.result.error().is(ToolError::kOther));
    EXPECT_EQ(run.result.error().message(),
              api.label +
                  ": the reply passed 4 MiB, the most one answer may hold, and was cut off there");
    EXPECT_LE(run.text.size(), 4u * 1024 * 1024) << api.label;
    EXPECT_GT(run.text.size(), 4u * 1024 * 1024 - 64 * 1024) << api.label;
    EXPECT_EQ(run.text.substr(0, 16), "All work and no ") << api.label;
  }
}

TEST_F(ReplyBoundsTest, AReplyThatTricklesIsCutAtTheCallsTimeLimit) {
  http_.reply_bounds.max_time = 1500ms;
  for (const Api& api : apis()) {
    // One byte every 50 ms is never silent for the 2 s limit, and this reply
    // would take minutes.
    fake_.script(api.route,
                 json::Array{json::Object{{"text", std::string(300, 'a')}, {"trickle_ms", 50}}});
    const auto start = std::chrono::steady_clock::now();
    auto run = stream(api.label);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(run.result) << api.label;
    EXPECT_TRUE(run.result.error().is(ToolError::kTimeout));
    EXPECT_EQ(run.result.error().message(),
              "timeout: the reply went on past 1500 ms, the longest one answer may take, and was "
              "cut off there");
    EXPECT_LT(took, 10s) << api.label;
  }
}

TEST_F(ReplyBoundsTest, AStreamOfOnlyUnreadableEventsFailsInsteadOfAnsweringNothing) {
  for (const Api& api : apis()) {
    for (std::string kind : {"bad-json", "binary", "nul", "wrong-type"}) {
      fake_.script(api.route, json::Array{json::Object{{"garbage", json::Array{kind}}}});
      auto run = stream(api.label);
      ASSERT_FALSE(run.result) << api.label << " " << kind;
      EXPECT_TRUE(run.result.error().is(ToolError::kOther));
      EXPECT_EQ(run.result.error().message(),
                api.label + ": the provider's answer could not be read")
          << kind;
    }
    fake_.script(api.route,
                 json::Array{json::Object{
                     {"garbage", json::Array{"bad-json", "binary", "nul", "wrong-type"}}}});
    EXPECT_FALSE(stream(api.label).result) << api.label << " all kinds at once";
  }
}

TEST_F(ReplyBoundsTest, BytesStillBeingSentKeepASlowUploadAlive) {
  // 48 MiB read at 4 MiB/s takes about 12 s, half as long again as an 8 s
  // silence limit; the server answers only once it has read everything.
  // After the last byte is sent the line is silent while the server drains
  // what the kernel still buffers (4 MiB at most: 1 s at this pace) and reads
  // the request; the limit leaves that several times over, since a loaded
  // machine slows the fake server's reading loop severalfold.
  http_ = test_http_config(clock_, 8s, 0);
  fake_.read_at(4 * 1024 * 1024);
  fake_.script(apis()[0].route, json::Array{json::Object{{"text", "Received."}}});
  auto run = stream("anthropic", question(std::string(48 * 1024 * 1024, 'q')));
  ASSERT_TRUE(run.result) << run.result.error().message();
  EXPECT_EQ(run.text, "Received.");
}

}  // namespace
}  // namespace pelr::providers
