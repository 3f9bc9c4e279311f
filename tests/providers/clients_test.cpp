#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "providers/anthropic_client.h"
#include "providers/gemini_client.h"
#include "providers/openai_client.h"
#include "providers/request_bodies.h"
#include "providers/tool_error.h"
#include "support/fake_provider.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using namespace std::chrono_literals;
using testing::EventLog;
using testing::FakeProvider;
using testing::RecordingClock;
using testing::test_http_config;
using Lines = std::vector<std::string>;

json::Value payload(std::string_view text) {
  return *json::parse(text);
}

ModelRequest simple_request() {
  return ModelRequest{"tabular-7",
                      {{MessageRole::kSystem, {ContentBlock{TextContent{"be exact"}}}},
                       {MessageRole::kUser, {ContentBlock{TextContent{"What is the term?"}}}}}};
}

class ClientTest : public ::testing::Test {
 protected:
  FakeProvider fake_;
  RecordingClock clock_;
  HttpConfig http_ = test_http_config(clock_, 500ms);

  std::shared_ptr<const ModelClient> anthropic() const {
    return std::make_shared<AnthropicClient>("sk-ant-test", "claude-test", fake_.url("/v1"), http_,
                                             8192, true);
  }
  std::shared_ptr<const ModelClient> gemini() const {
    return std::make_shared<GeminiClient>("gm-test", "gemini-test", fake_.url("/v1beta"), http_,
                                          8192);
  }
  std::shared_ptr<const ModelClient> openai(std::string_view name = "openai") const {
    return std::make_shared<OpenAiClient>(name, "sk-oa-test", "gpt-test", fake_.url("/v1"), http_,
                                          8192);
  }

  struct Run {
    Lines events;
    Result<StopReason> result;
  };
  Run stream(const ModelClient& client, ModelRequest request = simple_request(),
             std::span<const OfferedTool> tools = {}) {
    EventLog log;
    auto result = client.stream(std::move(request), tools, log.sink());
    return {log.lines, std::move(result)};
  }
};

TEST_F(ClientTest, AnthropicStreamsTextToolCallsUsageAndStop) {
  fake_.script(
      "POST /v1/messages",
      json::Array{json::Object{
          {"sse",
           json::Array{
               payload(
                   R"({"type":"message_start","message":{"usage":{"input_tokens":12,"output_tokens":1}}})"),
               payload(
                   R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})"),
               payload(
                   R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"The term "}})"),
               payload(
                   R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"is 5 years."}})"),
               payload(R"({"type":"content_block_stop","index":0})"),
               payload(
                   R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"toolu_9","name":"cite","input":{}}})"),
               payload(
                   R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"page\":"}})"),
               payload(
                   R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"4}"}})"),
               payload(R"({"type":"content_block_stop","index":1})"),
               payload(
                   R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"},"usage":{"output_tokens":30}})"),
               payload(R"({"type":"message_stop"})")}}}});
  const std::vector<OfferedTool> tools{{"cite", "Cites a page", json::Object{{"type", "object"}}}};
  auto run = stream(*anthropic(), simple_request(), tools);
  ASSERT_TRUE(run.result) << run.result.error().message();
  EXPECT_EQ(*run.result, StopReason::kOutputLimit);
  EXPECT_EQ(run.events,
            (Lines{"usage:12,1,-,-,-,-", "text:The term ", "text:is 5 years.",
                   "tool:toolu_9|cite|{\"page\":4}", "usage:-,30,-,-,-,-", "stop:output_limit"}));

  auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/messages");
  EXPECT_EQ(requests[0].header("x-api-key"), "sk-ant-test");
  EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].body,
            json::write(anthropic_body(simple_request(), tools, "claude-test", 8192, true)));
  EXPECT_EQ(requests[0].body.find("tabular-7"), std::string::npos);
}

TEST_F(ClientTest, OpenAiStreamsTextUsageAndToolCallsAtTheEnd) {
  fake_.script(
      "POST /v1/chat/completions",
      json::Array{json::Object{
          {"sse",
           json::Array{
               payload(R"({"choices":[{"delta":{"role":"assistant","content":"Five"}}]})"),
               payload(
                   R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","function":{"name":"cite","arguments":"{\"p\""}}]}}]})"),
               payload(
                   R"({"choices":[{"delta":{"content":" years","tool_calls":[{"index":0,"function":{"arguments":":2}"}}]},"finish_reason":"content_filter"}]})"),
               payload(
                   R"({"choices":[],"usage":{"prompt_tokens":9,"completion_tokens":3,"total_tokens":12}})"),
               "[DONE]"}}}});
  auto run = stream(*openai());
  ASSERT_TRUE(run.result) << run.result.error().message();
  EXPECT_EQ(*run.result, StopReason::kRefused);
  EXPECT_EQ(run.events, (Lines{"text:Five", "text: years", "usage:9,3,12,-,-,-",
                               "tool:call_1|cite|{\"p\":2}", "stop:refused"}));
  auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/chat/completions");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer sk-oa-test");
  EXPECT_EQ(requests[0].body,
            json::write(openai_body(simple_request(), {}, "gpt-test", "openai", 8192)));
}

TEST_F(ClientTest, GeminiStreamsTextToolCallsAndUsagePerPayload) {
  fake_.script(
      "POST /v1beta/models/gemini-test:streamGenerateContent",
      json::Array{json::Object{
          {"sse",
           json::Array{
               payload(
                   R"({"candidates":[{"content":{"parts":[{"text":"Five "}]}}],"usageMetadata":{"promptTokenCount":7}})"),
               payload(
                   R"({"candidates":[{"content":{"parts":[{"text":"years"},{"functionCall":{"name":"cite","args":{"p":2}},"thoughtSignature":"c2ln"}]},"finishReason":"MAX_TOKENS"}],"usageMetadata":{"promptTokenCount":7,"candidatesTokenCount":5,"totalTokenCount":12}})")}}}});
  auto run = stream(*gemini());
  ASSERT_TRUE(run.result) << run.result.error().message();
  EXPECT_EQ(*run.result, StopReason::kOutputLimit);
  EXPECT_EQ(run.events, (Lines{"text:Five ", "usage:7,-,-,-,-,-", "text:years",
                               "tool:gemini-cite-1|cite|{\"p\":2}|{\"thoughtSignature\":\"c2ln\"}",
                               "usage:7,5,12,-,-,-", "stop:output_limit"}));
  auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1beta/models/gemini-test:streamGenerateContent?alt=sse");
  EXPECT_EQ(requests[0].header("x-goog-api-key"), "gm-test");
  EXPECT_EQ(requests[0].body, json::write(gemini_body(simple_request(), {}, 8192)));
}

TEST_F(ClientTest, FailureStatusesBecomeTheProvidersErrorTexts) {
  json::Value refused = json::Object{
      {"status", 401},
      {"json", json::Object{{"error", json::Object{{"message", "invalid x-api-key"}}}}}};
  json::Value overloaded = json::Object{{"status", 529}, {"body", "<html>overloaded</html>"}};
  fake_.script("POST /v1/messages", json::Array{refused, overloaded, overloaded, overloaded});
  fake_.script("POST /v1/chat/completions",
               json::Array{json::Object{{"status", 404}, {"body", "no"}}});
  fake_.script(
      "POST /v1beta/models/gemini-test:streamGenerateContent",
      json::Array{json::Object{{"status", 400}, {"json", json::Object{{"error", "flat"}}}}});

  auto first = stream(*anthropic());
  ASSERT_FALSE(first.result);
  EXPECT_EQ(first.result.error().message(), "anthropic: invalid x-api-key");
  auto second = stream(*anthropic());
  ASSERT_FALSE(second.result);
  EXPECT_EQ(second.result.error().message(), "anthropic: HTTP 529 <unknown status code>");
  EXPECT_EQ(clock_.waits(), (std::vector<std::chrono::milliseconds>{500ms, 1s}));

  auto fireworks = stream(*openai("fireworks"));
  ASSERT_FALSE(fireworks.result);
  EXPECT_EQ(fireworks.result.error().message(), "openai: HTTP 404 Not Found");
  auto google = stream(*gemini());
  ASSERT_FALSE(google.result);
  EXPECT_EQ(google.result.error().message(), "gemini: HTTP 400 Bad Request");
  for (const auto* run : {&first, &second, &fireworks, &google}) {
    EXPECT_TRUE(run->result.error().is(ToolError::kOther));
    EXPECT_TRUE(run->events.empty());
  }
  EXPECT_EQ(fake_.stats().count, 6);
}

TEST_F(ClientTest, RetriesHappenOnlyBeforeTheFirstEvent) {
  fake_.script(
      "POST /v1/messages",
      json::Array{
          json::Object{{"status", 429}, {"headers", json::Object{{"retry-after", "2"}}}},
          json::Object{
              {"sse",
               json::Array{payload(
                   R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"ok"}})")}},
              {"drop_after", 1}},
          json::Object{{"sse", json::Array{}}}});
  auto run = stream(*anthropic());
  ASSERT_FALSE(run.result);
  EXPECT_TRUE(run.result.error().is(ToolError::kOther)) << run.result.error().message();
  EXPECT_EQ(run.events, Lines{"text:ok"});
  EXPECT_EQ(clock_.waits(), std::vector<std::chrono::milliseconds>{2s});
  EXPECT_EQ(fake_.stats().count, 2);
}

TEST_F(ClientTest, AStreamThatFallsSilentTimesOutWithoutRetry) {
  fake_.script("POST /v1/chat/completions",
               json::Array{json::Object{
                   {"sse", json::Array{payload(R"({"choices":[{"delta":{"content":"a"}}]})"),
                                       payload(R"({"choices":[{"delta":{"content":"b"}}]})")}},
                   {"event_delay_ms", 800}}});
  auto run = stream(*openai());
  ASSERT_FALSE(run.result);
  EXPECT_TRUE(run.result.error().is(ToolError::kTimeout));
  EXPECT_EQ(run.result.error().message(),
            "timeout: the response stalled: nothing received for 500 ms");
  EXPECT_EQ(fake_.stats().count, 1);
}

TEST_F(ClientTest, StreamErrorsAndSinkFailuresEndTheCall) {
  fake_.script(
      "POST /v1beta/models/gemini-test:streamGenerateContent",
      json::Array{json::Object{
          {"sse",
           json::Array{payload(R"({"candidates":[{"content":{"parts":[{"text":"partial"}]}}]})"),
                       payload(R"({"error":{"code":500,"message":"internal"}})"),
                       payload(R"({"candidates":[{"content":{"parts":[{"text":"never"}]}}]})")}}}});
  auto failed = stream(*gemini());
  ASSERT_FALSE(failed.result);
  EXPECT_EQ(failed.result.error().message(), "gemini: internal");
  EXPECT_EQ(failed.events, Lines{"text:partial"});

  enum class SinkError { kGone };
  fake_.script("POST /v1/chat/completions",
               json::Array{json::Object{
                   {"sse", json::Array{payload(R"({"choices":[{"delta":{"content":"a"}}]})"),
                                       payload(R"({"choices":[{"delta":{"content":"b"}}]})")}}}});
  int calls = 0;
  auto sunk = openai()->stream(simple_request(), {}, [&](const StreamEvent&) -> Result<void> {
    ++calls;
    return fail(SinkError::kGone, "closed");
  });
  ASSERT_FALSE(sunk);
  EXPECT_TRUE(sunk.error().is(SinkError::kGone));
  EXPECT_EQ(calls, 1);
}

TEST_F(ClientTest, ResourcesAProviderCannotCarryAreRefusedBeforeSending) {
  ModelRequest pdf{"ocr-1",
                   {{MessageRole::kUser,
                     {ContentBlock{EmbeddedResource{
                         BlobResourceContents{"file:///scan.pdf", "application/pdf", "JVBE"}}}}}}};
  auto fireworks = stream(*openai("fireworks"), pdf);
  ASSERT_FALSE(fireworks.result);
  EXPECT_TRUE(fireworks.result.error().is(ToolError::kUnsupportedContent));
  EXPECT_EQ(fireworks.result.error().message(),
            "unsupported content: fireworks: this provider cannot carry a resource of type "
            "'application/pdf'. Chat Completions carries images only — rasterise the document "
            "into page images, or use a provider that takes documents.");
  EXPECT_EQ(openai("fireworks")->name(), "fireworks");

  ModelRequest text_resource{
      "ocr-2",
      {{MessageRole::kUser,
        {ContentBlock{EmbeddedResource{TextResourceContents{"file:///a", "text/plain", "t"}}}}}}};
  auto anth = stream(*anthropic(), text_resource);
  ASSERT_FALSE(anth.result);
  EXPECT_EQ(anth.result.error().message(),
            "unsupported content: anthropic: a resource was sent with no declared media type, so "
            "it cannot be encoded");
  ModelRequest plain{"x",
                     {{MessageRole::kUser,
                       {ContentBlock{EmbeddedResource{
                           BlobResourceContents{"file:///a", "text/plain", "dA=="}}}}}}};
  auto gem = stream(*gemini(), plain);
  ASSERT_FALSE(gem.result);
  EXPECT_EQ(gem.result.error().message(),
            "unsupported content: gemini: this provider cannot carry a resource of type "
            "'text/plain'");
  EXPECT_EQ(fake_.stats().count, 0);
}

TEST_F(ClientTest, AKeyWithALineBreakFailsBeforeSending) {
  auto client = std::make_shared<AnthropicClient>("sk-ant\r\nx-evil: 1", "m", fake_.url("/v1"),
                                                  http_, 8192, true);
  auto run = stream(*client);
  ASSERT_FALSE(run.result);
  EXPECT_TRUE(run.result.error().is(ToolError::kOther));
  EXPECT_EQ(run.result.error().message().find("sk-ant"), std::string::npos);
  EXPECT_EQ(fake_.stats().count, 0);
}

}  // namespace
}  // namespace pelr::providers
