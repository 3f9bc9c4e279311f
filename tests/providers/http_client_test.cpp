/*
 * Tests the HTTP layer under the provider clients, from pure checks up to whole exchanges. The
 * first tests call the request check, the status phrases and the body decoder directly, with no
 * server. The others pair a scripted loopback server with a client: a test scripts a route, sends,
 * and gets either an error or a response whose body is still to be read, so a failure can surface
 * at the send or at the read. The timing tests depend on the gaps between the scripted delays and
 * the client's 400 ms silence limit, so neither can change without the other.
 */
#include "providers/http/http_client.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "base/json/value.h"
#include "providers/http/body_text.h"
#include "providers/http/http_error.h"
#include "providers/http/request_check.h"
#include "providers/http/status_reason.h"
#include "support/fake_provider.h"
#include "support/provider_test_support.h"

namespace pelr::providers::http {
namespace {

using namespace std::chrono_literals;
using providers::testing::FakeProvider;
using providers::testing::ScopedEnv;

TEST(RequestCheck, AllowsHttpsAndPlainHttpOnlyToLoopback) {
  struct Case {
    std::string url;
    bool allowed;
  };
  for (const auto& c : std::vector<Case>{
           {"https://api.example.com/v1/messages", true},
           {"http://127.0.0.1:8080/v1", true},
           {"http://127.9.8.7/v1", true},
           {"http://localhost:9/v1", true},
           {"http://LocalHost/v1", true},
           {"http://[::1]:9/v1", true},
           {"http://example.com/v1", false},
           {"http://128.0.0.1/v1", false},
           {"http://127.0.0.1.example.com/v1", false},
           {"http://10.0.0.1/v1", false},
           {"ftp://127.0.0.1/v1", false},
           {"not an address", false},
           {"", false},
       }) {
    auto checked = check_request(HttpRequest{"GET", c.url, {}, {}});
    EXPECT_EQ(checked.has_value(), c.allowed) << c.url;
    if (!checked) {
      EXPECT_TRUE(checked.error().is(HttpError::kInvalidRequest)) << c.url;
    }
  }
}

TEST(RequestCheck, RefusesLineBreaksInHeadersWithoutQuotingTheValue) {
  // The last value gives its length, 10, because the zero byte would otherwise end it at "sk-",
  // which holds nothing to refuse.
  for (std::string value : {std::string("sk-secret\r\nx-evil: 1"), std::string("sk-secret\n"),
                            std::string("sk-\rsecret"), std::string("sk-\0secret", 10)}) {
    auto checked =
        check_request(HttpRequest{"GET", "https://api.example.com/", {{"x-api-key", value}}, {}});
    ASSERT_FALSE(checked.has_value());
    EXPECT_TRUE(checked.error().is(HttpError::kInvalidRequest));
    // The message has to name the header, so that the caller can find the fault, and must hold no
    // part of the value, which may be a key.
    EXPECT_NE(checked.error().message().find("x-api-key"), std::string::npos);
    EXPECT_EQ(checked.error().message().find("secret"), std::string::npos);
  }
  // A tab is a control character too, but HTTP allows it inside a header value, so a check that
  // refused all control characters would be too strict.
  EXPECT_TRUE(
      check_request(HttpRequest{"GET", "https://api.example.com/", {{"x-api-key", "sk\tok"}}, {}}));
}

TEST(StatusReason, StandardPhrasesOnly) {
  EXPECT_EQ(status_reason(429), "Too Many Requests");
  EXPECT_EQ(status_reason(500), "Internal Server Error");
  EXPECT_EQ(status_reason(401), "Unauthorized");
  // A code without a standard phrase gives nullopt rather than a phrase borrowed from its class,
  // so callers must be ready to print the number alone.
  EXPECT_EQ(status_reason(529), std::nullopt);
  EXPECT_EQ(status_reason(299), std::nullopt);
}

TEST(BodyText, DecodesByCharsetWithByteOrderMarkWinning) {
  struct Case {
    std::string body;
    std::optional<std::string_view> content_type;
    std::string text;
  };
  // A byte order mark beats the charset of the content type and is itself removed. Without a mark
  // the named charset decides, and an absent or unknown one means UTF-8, where a byte that fits no
  // character becomes U+FFFD (EF BF BD). The UTF-16 rows give their length because they hold zero
  // bytes: FF FE, then h 0 i 0, is a little-endian mark and two characters, 6 bytes in all.
  for (const auto& c : std::vector<Case>{
           {"caf\xC3\xA9", std::nullopt, "café"},
           {"caf\xE9", "text/plain; charset=ISO-8859-1", "café"},
           {"caf\xE9", "text/plain;charset=\"latin1\"", "café"},
           {"caf\xC3\xA9", "application/json; charset=no-such-charset", "café"},
           {"ok\xFF", "application/json", "ok\xEF\xBF\xBD"},
           {"\xEF\xBB\xBFhi", "text/plain; charset=ISO-8859-1", "hi"},
           {std::string("\xFF\xFEh\0i\0", 6), std::nullopt, "hi"},
           {std::string("\xFE\xFF\0h\0i", 6), "text/plain; charset=utf-8", "hi"},
       }) {
    EXPECT_EQ(decode_body_text(c.body, c.content_type), c.text) << c.body;
  }
}

class HttpClientTest : public ::testing::Test {
 protected:
  FakeProvider fake_;
  // The second span is the silence limit that the timeout messages quote as 400 ms. The client is
  // declared after the server and so is destroyed before it.
  std::shared_ptr<HttpClient> client_ = HttpClient::create(2s, 400ms);

  // Success means only that the reply's headers have arrived. The body may still stall or fail
  // when the caller reads it.
  Result<HttpResponse> get(std::string_view path) {
    return client_->send(HttpRequest{"GET", fake_.url(path), {{"x-test", "1"}}, {}});
  }
};

TEST_F(HttpClientTest, SendsHeadersAndBodyAndStreamsTheReply) {
  fake_.script("POST /echo",
               json::Array{json::Object{{"status", 201},
                                        {"headers", json::Object{{"x-reply", "yes"}}},
                                        {"chunks", json::Array{"one ", "two ", "three"}}}});
  auto response = client_->send(HttpRequest{
      "POST", fake_.url("/echo"), {{"content-type", "application/json"}}, std::string("{}")});
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status(), 201);
  // The server sends the name as x-reply, so this lookup also shows that header names match in
  // either case.
  EXPECT_EQ(response->header("X-Reply"), "yes");
  std::string body;
  // The pieces are joined before they are compared, since a transfer may split or merge the
  // server's chunks on the way.
  ASSERT_TRUE(response->read_body([&](std::string_view chunk) -> Result<void> {
    body += chunk;
    return {};
  }));
  EXPECT_EQ(body, "one two three");
  auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "{}");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
}

TEST_F(HttpClientTest, TimesOutWaitingForHeaders) {
  // The 1500 ms delay is well past the 400 ms limit, so a slow machine does not blur the result.
  // No header has arrived by then, so it is the send that fails.
  fake_.script("GET /slow", json::Array{json::Object{{"delay_ms", 1500}, {"body", "late"}}});
  auto response = get("/slow");
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().is(HttpError::kTimeout));
  EXPECT_EQ(response.error().message(), "no response from the server within 400 ms");
}

TEST_F(HttpClientTest, ASilentBodyTimesOutButAStreamingOneIsNeverCut) {
  // Here the headers and the first piece arrive at once, so the send succeeds and the silence
  // before the second piece fails the read. What came before the stall has already reached the
  // sink: a caller keeps a partial body along with the error.
  fake_.script(
      "GET /stall",
      json::Array{json::Object{
          {"chunks", json::Array{"first", json::Object{{"data", "late"}, {"delay_ms", 1500}}}}}});
  auto stalled = get("/stall");
  ASSERT_TRUE(stalled);
  std::string seen;
  auto read = stalled->read_body([&](std::string_view chunk) -> Result<void> {
    seen += chunk;
    return {};
  });
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().is(HttpError::kTimeout));
  EXPECT_EQ(read.error().message(), "the response stalled: nothing received for 400 ms");
  EXPECT_EQ(seen, "first");

  // Six chunks 200 ms apart: the exchange lasts well past the 400 ms limit,
  // but no silence reaches it.
  json::Array chunks;
  for (int i = 0; i < 6; ++i) chunks.push_back(json::Object{{"data", "x"}, {"delay_ms", 200}});
  fake_.script("GET /drip", json::Array{json::Object{{"chunks", chunks}}});
  auto dripping = get("/drip");
  ASSERT_TRUE(dripping);
  // The limit of 100 is above the 6 bytes to come, so this reads until the body ends instead of
  // returning early.
  auto body = dripping->read_prefix(100);
  ASSERT_TRUE(body) << body.error().message();
  EXPECT_EQ(*body, "xxxxxx");
}

TEST_F(HttpClientTest, AnEndTimeBoundsTheWholeExchangeAndTheEarlierEndHolds) {
  // Headers 300 ms late and a body of six pieces 200 ms apart: no silence
  // reaches the 400 ms limit, so only an end time can cut them.
  fake_.script("GET /late", json::Array{json::Object{{"delay_ms", 300}, {"body", "late"}}});
  json::Array chunks;
  for (int i = 0; i < 6; ++i) chunks.push_back(json::Object{{"data", "x"}, {"delay_ms", 200}});
  const auto send = [&](std::string_view path, std::optional<EndTime> end) {
    return client_->send(HttpRequest{"GET", fake_.url(path), {}, {}}, end);
  };
  const auto body_of = [](HttpResponse& response, std::optional<EndTime> end) {
    return response.read_body([](std::string_view) -> Result<void> { return {}; }, end);
  };

  // The end at 200 ms comes before both the headers at 300 ms and the silence limit at 400 ms. The
  // error is therefore kPastEnd and not kTimeout, and its message quotes the span the end was made
  // from.
  auto late = send("/late", EndTime::after(200ms));
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().is(HttpError::kPastEnd));
  EXPECT_EQ(late.error().message(), "no complete answer from the server within 200 ms");

  // Each end is fixed just before its send, as callers do.
  const auto end_after = [](std::optional<std::chrono::milliseconds> span) {
    return span ? std::optional(EndTime::after(*span)) : std::nullopt;
  };
  struct Case {
    std::string name;
    std::optional<std::chrono::milliseconds> at_send, at_read;
    std::optional<std::string> error;
  };
  // The whole drip takes about 6 x 200 = 1200 ms, so an end at 500 ms cuts it midway and one at 30
  // s is never reached. In the third row both ends apply and the earlier one wins, so a reader can
  // shorten the time set at the send but not extend it.
  for (const Case& c : std::vector<Case>{
           {"the send's end bounds the body", 500ms, std::nullopt,
            "no complete answer from the server within 500 ms"},
           {"the reader's end bounds the body", std::nullopt, 500ms,
            "no complete answer from the server within 500 ms"},
           {"a later reader's end does not lift the send's", 500ms, 30s,
            "no complete answer from the server within 500 ms"},
           {"an end that is not reached", 30s, std::nullopt, std::nullopt},
       }) {
    fake_.script("GET /drip", json::Array{json::Object{{"chunks", chunks}}});
    const std::optional<EndTime> at_send = end_after(c.at_send);
    // The reader's end is fixed before the send as well, so its 500 ms include the wait for the
    // headers.
    const std::optional<EndTime> at_read = end_after(c.at_read);
    auto response = send("/drip", at_send);
    ASSERT_TRUE(response) << c.name << ": " << response.error().message();
    auto read = body_of(*response, at_read);
    if (!c.error) {
      EXPECT_TRUE(read) << c.name << ": " << read.error().message();
      continue;
    }
    ASSERT_FALSE(read) << c.name;
    EXPECT_TRUE(read.error().is(HttpError::kPastEnd)) << c.name;
    EXPECT_EQ(read.error().message(), *c.error) << c.name;
  }
}

TEST_F(HttpClientTest, AStopEndsTheExchangeWhateverItWaitsFor) {
  // Limits far beyond the test's run: only the stop can end these exchanges.
  const auto stoppable_client = [](std::stop_source& stop) {
    // The fixture's client would give up after 400 ms of silence, so these exchanges get a client
    // of their own. Its 30 s limits and the 60 s delays both lie far behind the stop at 300 ms.
    auto client = HttpClient::create(30s, 30s);
    client->set_stop(stop.get_token());
    return client;
  };
  const auto drain = [](HttpResponse& response) {
    return response.read_body([](std::string_view) -> Result<void> { return {}; });
  };
  const json::Object late_headers{{"delay_ms", 60000}, {"body", "late"}};
  const json::Object late_body{
      {"chunks", json::Array{"first", json::Object{{"data", "late"}, {"delay_ms", 60000}}}}};
  struct Case {
    std::string name;
    json::Value reply;
    // Tells which step the stop must break: the send when no headers arrive, or the later read of
    // the body when they do.
    bool headers_arrive;
  };
  for (const Case& c : std::vector<Case>{{"waiting for the headers", late_headers, false},
                                         {"waiting for the body", late_body, true}}) {
    std::stop_source stop;
    auto client = stoppable_client(stop);
    fake_.script("GET /wait", json::Array{c.reply});
    // The pause lets the exchange reach its wait before the stop comes; a stop that came too early
    // would fail the second case at the send. The thread joins when it goes out of scope, before
    // the stop source it refers to is destroyed.
    std::jthread stopper([&] {
      std::this_thread::sleep_for(300ms);
      stop.request_stop();
    });
    auto response = client->send(HttpRequest{"GET", fake_.url("/wait"), {}, {}});
    ASSERT_EQ(response.has_value(), c.headers_arrive) << c.name;
    // Brings both places of failure into one result, so that the same checks serve both cases.
    Result<void> outcome = response ? drain(*response) : fail(response.error());
    ASSERT_FALSE(outcome) << c.name;
    EXPECT_TRUE(outcome.error().is(HttpError::kStopped)) << c.name;
    EXPECT_EQ(outcome.error().message(), "the request was stopped") << c.name;
  }

  // Stopped before it sends: the server is never asked.
  std::stop_source stop;
  auto client = stoppable_client(stop);
  stop.request_stop();
  // The count is taken first because the cases above have already made requests to this server.
  const std::size_t asked = fake_.requests().size();
  auto response = client->send(HttpRequest{"GET", fake_.url("/never"), {}, {}});
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().is(HttpError::kStopped));
  EXPECT_EQ(fake_.requests().size(), asked);
}

TEST_F(HttpClientTest, ASinkErrorStopsTheBodyAndIsReturnedUnchanged) {
  // The enum is local to this test and unknown to the client, so the match below shows that the
  // sink's own error comes back and is not turned into an HttpError.
  enum class SinkError { kFull };
  fake_.script("GET /three", json::Array{json::Object{{"chunks", json::Array{"a", "b", "c"}}}});
  auto response = get("/three");
  ASSERT_TRUE(response);
  int calls = 0;
  auto read = response->read_body([&](std::string_view) -> Result<void> {
    ++calls;
    return fail(SinkError::kFull, "sink is full");
  });
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().is(SinkError::kFull));
  // Three chunks were on offer; once the sink has failed it must not be called again.
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, ReadPrefixStopsAtTheLimit) {
  fake_.script("GET /big", json::Array{json::Object{{"body", std::string(5000, 'z')}}});
  auto response = get("/big");
  ASSERT_TRUE(response);
  // Reaching the limit is a success: the caller gets the first 10 of 5000 bytes and no sign that
  // more followed.
  auto prefix = response->read_prefix(10);
  ASSERT_TRUE(prefix);
  EXPECT_EQ(*prefix, std::string(10, 'z'));
}

// More body than the client holds before anyone reads it: the transfer
// pauses and resumes, and every byte arrives once, in order.
TEST_F(HttpClientTest, ALargeBodyArrivesWholeAfterThePause) {
  std::string big;
  // Counting numbers make the content differ from place to place, so a lost, repeated or swapped
  // block shows. A run of one character would hide a swap.
  for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += std::to_string(i) + ',';
  fake_.script("GET /big", json::Array{json::Object{{"body", big}}});
  auto response = get("/big");
  ASSERT_TRUE(response);
  // One byte more than the body, so that a surplus byte would be returned and noticed, not cut off
  // by the limit.
  auto body = response->read_prefix(big.size() + 1);
  ASSERT_TRUE(body) << body.error().message();
  // Compares inside EXPECT_TRUE so that a failure prints the two sizes and not 3 MiB of text
  // twice.
  EXPECT_TRUE(*body == big) << body->size() << " of " << big.size() << " bytes";
}

TEST_F(HttpClientTest, RedirectsAreNotFollowed) {
  fake_.script("GET /moved", json::Array{json::Object{
                                 {"status", 302},
                                 {"headers", json::Object{{"location", fake_.url("/target")}}}}});
  auto response = get("/moved");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status(), 302);
  // The target is on the same server, so a redirect that was followed would be counted as a second
  // request.
  EXPECT_EQ(fake_.stats().count, 1);
}

TEST_F(HttpClientTest, LoopbackRequestsBypassTheEnvironmentsProxy) {
  // Nothing listens on either port, so a request that went through one of these proxies could not
  // connect. The 200 below can only have come straight from the server.
  ScopedEnv proxy("http_proxy", "http://127.0.0.1:" + std::to_string(testing::unused_port()));
  ScopedEnv all_proxy("ALL_PROXY", "http://127.0.0.1:" + std::to_string(testing::unused_port()));
  fake_.script("GET /direct", json::Array{json::Object{{"body", "here"}}});
  auto response = get("/direct");
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status(), 200);
}

TEST_F(HttpClientTest, ARefusedConnectionAndARefusedRequestAreTold) {
  auto refused = client_->send(
      HttpRequest{"GET", "http://127.0.0.1:" + std::to_string(testing::unused_port()), {}, {}});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(HttpError::kConnect)) << refused.error().message();

  auto broken = client_->send(HttpRequest{"GET", fake_.url("/x"), {{"x-api-key", "a\nb"}}, {}});
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is(HttpError::kInvalidRequest));
  // The first request was aimed at another port and the second failed its check before anything
  // was sent, so the server has seen neither.
  EXPECT_EQ(fake_.stats().count, 0);
}

TEST_F(HttpClientTest, ADroppedConnectionIsATransportFailure) {
  fake_.script("GET /drop", json::Array{json::Object{{"drop", true}}});
  auto response = get("/drop");
  ASSERT_FALSE(response);
  // The server was reached and then closed the connection without an answer, which is told apart
  // from the kConnect of a server that cannot be reached.
  EXPECT_TRUE(response.error().is(HttpError::kTransport)) << response.error().message();
}

}  // namespace
}  // namespace pelr::providers::http
