#include "providers/fanout.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "base/json/reader.h"
#include "providers/anthropic_client.h"
#include "providers/tool_error.h"
#include "support/fake_provider.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using namespace std::chrono_literals;

// Counts operations in progress. The first `hold` callers wait (up to two
// seconds) until `hold` are in progress together, so the peak is reached
// without depending on timing.
class Gauge {
 public:
  explicit Gauge(int hold) : hold_(hold) {}

  void enter() {
    std::unique_lock lock(mutex_);
    peak_ = std::max(peak_, ++in_progress_);
    changed_.notify_all();
    if (entered_++ < hold_) {
      changed_.wait_for(lock, 2s, [&] { return in_progress_ >= hold_; });
    }
  }
  void leave() {
    std::lock_guard lock(mutex_);
    --in_progress_;
  }
  int peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
  }

 private:
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  int hold_;
  int entered_ = 0;
  int in_progress_ = 0;
  int peak_ = 0;
};

std::vector<int> ten_items() {
  return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

TEST(RunBounded, AtMostFourAtOnceAndResultsInItemOrder) {
  Gauge gauge(4);
  auto results = run_bounded(ten_items(), 4, [&](int item) {
    gauge.enter();
    // Later items finish sooner.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 - item));
    gauge.leave();
    return "item-" + std::to_string(item);
  });
  EXPECT_EQ(results, (std::vector<std::string>{"item-0", "item-1", "item-2", "item-3", "item-4",
                                               "item-5", "item-6", "item-7", "item-8", "item-9"}));
  EXPECT_EQ(gauge.peak(), 4);
}

TEST(RunBounded, ALimitOfZeroRunsOneAtATime) {
  Gauge gauge(1);
  auto results = run_bounded(ten_items(), 0, [&](int item) {
    gauge.enter();
    std::this_thread::sleep_for(1ms);
    gauge.leave();
    return item * 10;
  });
  EXPECT_EQ(results.size(), 10u);
  EXPECT_EQ(results.back(), 90);
  EXPECT_EQ(gauge.peak(), 1);
}

TEST(RunBounded, AnItemThatThrowsIsLeftOut) {
  auto results = run_bounded(ten_items(), 4, [](int item) {
    if (item == 3) throw std::runtime_error("broken item");
    return item;
  });
  EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
  int calls = 0;
  EXPECT_TRUE(run_bounded(std::vector<int>{}, 4, [&](int) { return ++calls; }).empty());
  EXPECT_EQ(calls, 0);
}

// A client that plays back a list of events, then ends as told.
class ScriptedClient final : public ModelClient {
 public:
  ScriptedClient(std::vector<StreamEvent> events, std::optional<Error> failure = std::nullopt)
      : events_(std::move(events)), failure_(std::move(failure)) {}
  std::string_view name() const override { return "scripted"; }
  Result<StopReason> stream(ModelRequest, std::span<const OfferedTool>,
                            const EventSink& on_event) const override {
    for (const StreamEvent& event : events_) {
      if (auto delivered = on_event(event); !delivered) return fail(delivered.error());
    }
    if (failure_) return fail(*failure_);
    return std::get<Stop>(events_.back()).reason;
  }

 private:
  std::vector<StreamEvent> events_;
  std::optional<Error> failure_;
};

StreamEvent chunk(std::string text) {
  return MessageChunk{TextContent{std::move(text)}};
}

TEST(CollectReply, JoinsTheTextWhateverTheStopReason) {
  auto collect = [](const ScriptedClient& client) {
    auto text = collect_reply(client, ModelRequest{"x", {}}, {});
    return text ? *text : "error:" + text.error().message();
  };
  EXPECT_EQ(collect(ScriptedClient({chunk("Tw"), chunk("o "), Usage{.input_tokens = 3},
                                    ToolCall{"c", "n", json::Object{}, {}}, chunk("parts"),
                                    Stop{StopReason::kCompleted}})),
            "Two parts");
  EXPECT_EQ(collect(ScriptedClient({chunk("cut sh"), Stop{StopReason::kOutputLimit}})), "cut sh");
  EXPECT_EQ(collect(ScriptedClient({Stop{StopReason::kRefused}})), "");
  EXPECT_EQ(collect(ScriptedClient({chunk("partial")},
                                   tool_error(ToolError::kTimeout, "the response stalled"))),
            "error:timeout: the response stalled");
}

TEST(FanOut, ModelCallsThroughOneClientNeverExceedFourAtATime) {
  testing::FakeProvider fake;
  json::Value text = *json::parse(
      R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"done"}})");
  fake.script(
      "POST /v1/messages",
      json::Array{json::Object{{"delay_ms", 150}, {"sse", json::Array{text}}, {"repeat", true}}});
  testing::RecordingClock clock;
  auto client = std::make_shared<const AnthropicClient>(
      "sk", "m", fake.url("/v1"), testing::test_http_config(clock), 8192, true);

  auto results = run_bounded(ten_items(), 4, [client](int item) {
    ModelRequest request{"draft-section-" + std::to_string(item),
                         {{MessageRole::kUser, {ContentBlock{TextContent{"write"}}}}}};
    auto reply = collect_reply(*client, std::move(request), {});
    return std::to_string(item) + ":" + (reply ? *reply : reply.error().message());
  });
  EXPECT_EQ(results, (std::vector<std::string>{"0:done", "1:done", "2:done", "3:done", "4:done",
                                               "5:done", "6:done", "7:done", "8:done", "9:done"}));
  auto stats = fake.stats();
  EXPECT_EQ(stats.count, 10);
  EXPECT_LE(stats.max_in_flight, 4);
  EXPECT_GE(stats.max_in_flight, 2);
}

}  // namespace
}  // namespace pelr::providers
