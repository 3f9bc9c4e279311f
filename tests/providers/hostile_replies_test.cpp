// Servers that mean harm: a compressed reply that inflates far past every
// bound, and a server that echoes the key it was sent back in its refusal.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "providers/gemini_client.h"
#include "providers/model_list.h"
#include "providers/openai_client.h"
#include "providers/provider_id.h"
#include "raw_server.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using namespace std::chrono_literals;
using testing::EventLog;
using testing::gzip_of_zeros;
using testing::RawServer;
using testing::RecordingClock;
using testing::request_header;
using testing::ScopedEnv;
using testing::test_http_config;

constexpr std::size_t kMiB = 1024 * 1024;

// What a bounded read may take: the 16 MiB list and its copies as it grows.
// The address sanitizer keeps freed blocks in quarantine and adds its shadow,
// so its build is allowed more; an unbounded read takes gigabytes either way.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMemoryBound = 192 * kMiB;
#else
constexpr std::size_t kMemoryBound = 64 * kMiB;
#endif

// The process's peak resident size is reset here, so that what peak_memory
// later reads is this test's own peak.
void reset_peak_memory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::size_t peak_memory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

std::size_t resident_memory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

std::string reply(std::string_view status, std::string_view headers, std::string_view body) {
  std::ostringstream out;
  out << "HTTP/1.1 " << status << "\r\n"
      << headers << "Content-Length: " << body.size() << "\r\nConnection: close\r\n\r\n"
      << body;
  return out.str();
}

ModelRequest one_question() {
  return ModelRequest{"tabular-7", {{MessageRole::kUser, {ContentBlock{TextContent{"Term?"}}}}}};
}

// About 1 GiB of zeros in about 7 MB of gzip, for every request.
class GzipBombTest : public ::testing::Test {
 protected:
  static std::string bomb(std::string_view content_type) {
    static const std::string body = gzip_of_zeros(1024 * kMiB);
    return reply("200 OK",
                 "Content-Type: " + std::string(content_type) + "\r\nContent-Encoding: gzip\r\n",
                 body);
  }
};

TEST_F(GzipBombTest, AModelListStopsAtItsCapWithinBoundedMemory) {
  RawServer server([](const std::string&) { return bomb("application/json"); });
  ScopedEnv base("SKEIN_OPENAI_BASE_URL", server.url("/v1"));
  const std::size_t before = resident_memory();
  reset_peak_memory();
  auto listed = fetch_model_list("openai", "sk-test");
  const std::size_t peak = peak_memory();
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message(), "the model list is larger than 16777216 bytes");
  EXPECT_LT(peak - before, kMemoryBound) << "peak " << peak << ", before " << before;
}

TEST_F(GzipBombTest, AReplyStreamStopsAtTheLineCapWithinBoundedMemory) {
  RawServer server([](const std::string&) { return bomb("text/event-stream"); });
  RecordingClock clock;
  OpenAiClient client("openai", "sk-test", "gpt-test", server.url("/v1"),
                      test_http_config(clock, 5s, 0), 8192);
  const std::size_t before = resident_memory();
  reset_peak_memory();
  EventLog log;
  auto streamed = client.stream(one_question(), {}, log.sink());
  const std::size_t peak = peak_memory();
  ASSERT_FALSE(streamed);
  EXPECT_EQ(streamed.error().message(),
            "openai: the reply stream sent a line longer than 1048576 bytes");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_LT(peak - before, kMemoryBound) << "peak " << peak << ", before " << before;
}

// The server refuses every key and quotes the request's headers back, as a
// careless proxy or a hostile server may.
std::string echo_refusal(const std::string& request) {
  std::string quoted;
  for (std::string_view name : {"authorization", "x-api-key", "x-goog-api-key"}) {
    std::string value = request_header(request, name);
    if (!value.empty()) quoted += std::string(name) + "=" + value + " ";
  }
  return reply("401 Unauthorized", "Content-Type: application/json\r\n",
               R"({"error":{"message":"refused: )" + quoted + R"("}})");
}

TEST(EchoingServer, NoErrorTextCarriesTheKey) {
  RawServer server(echo_refusal);
  const std::string key = "sk-live-0123456789abcdef";
  struct Case {
    std::string provider;
    std::string variable;
    std::string path;
  };
  for (const Case& c : std::vector<Case>{{"openai", "SKEIN_OPENAI_BASE_URL", "/v1"},
                                         {"anthropic", "SKEIN_ANTHROPIC_BASE_URL", "/v1"},
                                         {"gemini", "SKEIN_GEMINI_BASE_URL", "/v1beta"},
                                         {"fireworks", "SKEIN_FIREWORKS_BASE_URL", "/v1"}}) {
    ScopedEnv base(c.variable, server.url(c.path));
    auto verified = verify_provider_key(c.provider, key);
    ASSERT_FALSE(verified) << c.provider;
    const std::string text = verified.error().message();
    EXPECT_TRUE(
        text.starts_with("key verification failed for provider: " + c.provider + ": refused: "))
        << text;
    EXPECT_EQ(text.find("0123456789abcdef"), std::string::npos) << text;
  }

  // A model call's refusal becomes the failed turn's stored error text.
  RecordingClock clock;
  for (auto client : std::vector<std::shared_ptr<const ModelClient>>{
           std::make_shared<OpenAiClient>("openai", key, "gpt-test", server.url("/v1"),
                                          test_http_config(clock, 5s, 0), 8192),
           std::make_shared<GeminiClient>(key, "gemini-test", server.url("/v1beta"),
                                          test_http_config(clock, 5s, 0), 8192)}) {
    EventLog log;
    auto streamed = client->stream(one_question(), {}, log.sink());
    ASSERT_FALSE(streamed);
    EXPECT_TRUE(streamed.error().message().find("refused: ") != std::string::npos)
        << streamed.error().message();
    EXPECT_EQ(streamed.error().message().find("0123456789abcdef"), std::string::npos)
        << streamed.error().message();
  }
}

}  // namespace
}  // namespace pelr::providers
