#include "providers/retry.h"

#include <gtest/gtest.h>

#include "providers/tool_error.h"
#include "support/fake_provider.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using namespace std::chrono_literals;
using testing::FakeProvider;
using testing::RecordingClock;
using testing::test_http_config;

json::Value status_reply(int status, std::optional<std::string> retry_after = std::nullopt) {
  json::Object reply{{"status", status}, {"body", "status " + std::to_string(status)}};
  if (retry_after) reply.push_back({"headers", json::Object{{"retry-after", *retry_after}}});
  return reply;
}

TEST(RetryBackoff, DoublesFromHalfASecondUpToThirtyTwo) {
  std::vector<std::chrono::milliseconds> waits;
  for (std::uint32_t attempt = 0; attempt < 9; ++attempt) waits.push_back(retry_backoff(attempt));
  EXPECT_EQ(waits,
            (std::vector<std::chrono::milliseconds>{500ms, 1s, 2s, 4s, 8s, 16s, 32s, 32s, 32s}));
}

TEST(RetryAfter, OnlyWholeSecondsCappedAtSixty) {
  EXPECT_EQ(parse_retry_after("0"), 0s);
  EXPECT_EQ(parse_retry_after("3"), 3s);
  EXPECT_EQ(parse_retry_after("+3"), 3s);
  EXPECT_EQ(parse_retry_after("120"), 60s);
  EXPECT_EQ(parse_retry_after("18446744073709551615"), 60s);
  for (std::string_view refused : {"", "+", "-1", "1.5", " 3", "3 ", "18446744073709551616",
                                   "Wed, 21 Oct 2015 07:28:00 GMT", "++3"}) {
    EXPECT_EQ(parse_retry_after(refused), std::nullopt) << refused;
  }
}

class RetryTest : public ::testing::Test {
 protected:
  FakeProvider fake_;
  RecordingClock clock_;

  Result<http::HttpResponse> send(std::uint32_t max_retries = 2,
                                  std::vector<std::pair<std::string, std::string>> headers = {}) {
    HttpConfig config = test_http_config(clock_, 400ms, max_retries);
    return send_with_retry(
        http::HttpRequest{"POST", fake_.url("/v1/messages"), std::move(headers), "{}"}, config);
  }
};

TEST_F(RetryTest, WaitsAsTheServerAsksOrBacksOff) {
  struct Case {
    std::string retry_after;
    std::chrono::milliseconds wait;
  };
  for (const auto& c : std::vector<Case>{{"120", 60s},
                                         {"0", 0ms},
                                         {"+3", 3s},
                                         {"1.5", 500ms},
                                         {"Wed, 21 Oct 2015 07:28:00 GMT", 500ms}}) {
    RecordingClock clock;
    fake_.script("POST /v1/messages",
                 json::Array{status_reply(503, c.retry_after), json::Object{{"body", "fine"}}});
    auto response = send_with_retry(http::HttpRequest{"POST", fake_.url("/v1/messages"), {}, "{}"},
                                    test_http_config(clock, 400ms, 2));
    ASSERT_TRUE(response) << c.retry_after;
    EXPECT_EQ(response->status(), 200) << c.retry_after;
    EXPECT_EQ(clock.waits(), std::vector<std::chrono::milliseconds>{c.wait}) << c.retry_after;
  }
  EXPECT_EQ(fake_.stats().count, 10);
}

TEST_F(RetryTest, ReturnsTheLastFailureStatusWhenRetriesRunOut) {
  fake_.script(
      "POST /v1/messages",
      json::Array{
          status_reply(500), status_reply(500),
          json::Object{{"status", 500},
                       {"json", json::Object{{"error", json::Object{{"message", "third"}}}}}}});
  auto response = send();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status(), 500);
  EXPECT_EQ(read_error_body(*response, "gemini").message(), "gemini: third");
  EXPECT_EQ(clock_.waits(), (std::vector<std::chrono::milliseconds>{500ms, 1s}));
  EXPECT_EQ(fake_.stats().count, 3);
}

TEST_F(RetryTest, OtherFailureStatusesAreNeverRepeated) {
  for (int status : {400, 401, 403, 404, 408, 413}) {
    fake_.script("POST /v1/messages", json::Array{status_reply(status), status_reply(200)});
    auto response = send();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), status);
    // Leave the unused reply out of the next round.
    ASSERT_TRUE(send());
  }
  EXPECT_TRUE(clock_.waits().empty());
  EXPECT_EQ(fake_.stats().count, 12);
}

TEST_F(RetryTest, NoRetriesMeansOneSend) {
  fake_.script("POST /v1/messages", json::Array{status_reply(429, "1"), status_reply(200)});
  auto response = send(0);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status(), 429);
  EXPECT_EQ(fake_.stats().count, 1);
}

TEST_F(RetryTest, TimeOutsAreRetriedAndReportedAsTimeouts) {
  json::Value slow = json::Object{{"delay_ms", 1000}, {"body", "late"}};
  fake_.script("POST /v1/messages", json::Array{slow, slow, slow});
  auto response = send();
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().is(ToolError::kTimeout));
  EXPECT_EQ(response.error().message(), "timeout: no response from the server within 400 ms");
  EXPECT_EQ(clock_.waits(), (std::vector<std::chrono::milliseconds>{500ms, 1s}));
  EXPECT_EQ(fake_.stats().count, 3);
}

TEST_F(RetryTest, RefusedConnectionsAreRetriedThenReported) {
  HttpConfig config = test_http_config(clock_, 400ms, 2);
  auto response = send_with_retry(
      http::HttpRequest{
          "POST", "http://127.0.0.1:" + std::to_string(testing::unused_port()) + "/v1", {}, "{}"},
      config);
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().is(ToolError::kOther));
  EXPECT_EQ(clock_.waits(), (std::vector<std::chrono::milliseconds>{500ms, 1s}));
}

TEST_F(RetryTest, ABrokenConnectionAfterSendingIsNotRetried) {
  fake_.script("POST /v1/messages",
               json::Array{json::Object{{"drop", true}}, json::Object{{"body", "unused"}}});
  auto response = send();
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().is(ToolError::kOther));
  EXPECT_EQ(fake_.stats().count, 1);
  EXPECT_TRUE(clock_.waits().empty());
}

TEST_F(RetryTest, AKeyWithALineBreakNeverReachesTheNetwork) {
  auto response = send(2, {{"x-api-key", "sk-ant\nx-injected: yes"}});
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().is(ToolError::kOther));
  EXPECT_EQ(response.error().message().find("sk-ant"), std::string::npos);
  EXPECT_EQ(fake_.stats().count, 0);
  EXPECT_TRUE(clock_.waits().empty());
}

TEST_F(RetryTest, ErrorBodiesBecomeTheUsersText) {
  struct Case {
    int status;
    json::Value reply_body;  // "json" or "body" member
    std::string content_type;
    std::string text;
  };
  auto json_body = [](json::Value v) { return json::Object{{"json", std::move(v)}}; };
  auto text_body = [](std::string v) { return json::Object{{"body", std::move(v)}}; };
  std::vector<Case> cases{
      {401, json_body(json::Object{{"error", json::Object{{"message", "invalid x-api-key"}}}}), "",
       "anthropic: invalid x-api-key"},
      {400, json_body(json::Object{{"error", json::Object{{"message", ""}}}}), "", "anthropic: "},
      {400, json_body(json::Object{{"error", "flat string"}}), "",
       "anthropic: HTTP 400 Bad Request"},
      {429, text_body("<html>busy</html>"), "", "anthropic: HTTP 429 Too Many Requests"},
      {529, text_body(""), "", "anthropic: HTTP 529 <unknown status code>"},
      {503, json::Object{{"body", "{\"error\":{\"message\":\"café\"}}"}, {"encoding", "latin-1"}},
       "application/json; charset=ISO-8859-1", "anthropic: café"},
  };
  for (const Case& c : cases) {
    json::Object reply = *c.reply_body.as_object();
    reply.push_back({"status", c.status});
    if (!c.content_type.empty()) {
      reply.push_back({"headers", json::Object{{"content-type", c.content_type}}});
    }
    fake_.script("POST /v1/messages", json::Array{reply});
    auto response = send(0);
    ASSERT_TRUE(response);
    Error error = read_error_body(*response, "anthropic");
    EXPECT_TRUE(error.is(ToolError::kOther));
    EXPECT_EQ(error.message(), c.text);
  }
}

}  // namespace
}  // namespace pelr::providers
