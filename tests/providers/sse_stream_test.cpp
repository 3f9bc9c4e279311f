#include "providers/sse_stream.h"

#include <gtest/gtest.h>

#include "providers/anthropic_client.h"
#include "providers/tool_error.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using testing::EventLog;
using Lines = std::vector<std::string>;

// A parser of a tiny command language, so each test reads as its items:
// "text X", "start I ID NAME", "args I FRAGMENT", "end I", "stop FINISH", "error MESSAGE".
std::vector<StreamItem> parse_commands(std::string_view payload) {
  auto word_end = payload.find(' ');
  std::string_view verb = payload.substr(0, word_end);
  std::string_view rest = word_end == std::string_view::npos ? "" : payload.substr(word_end + 1);
  auto index_and = [&](std::string_view text) {
    auto space = text.find(' ');
    auto index = static_cast<std::uint32_t>(std::stoul(std::string(text.substr(0, space))));
    return std::pair{index,
                     space == std::string_view::npos ? std::string_view() : text.substr(space + 1)};
  };
  if (verb == "text") return {TextItem{std::string(rest)}};
  if (verb == "stop") return {map_finish_reason(rest)};
  if (verb == "error") return {ErrorItem{std::string(rest)}};
  if (verb == "end") return {ToolEndItem{index_and(rest).first}};
  if (verb == "args") {
    auto [index, fragment] = index_and(rest);
    return {ToolArgsItem{index, std::string(fragment)}};
  }
  if (verb == "start") {
    auto [index, names] = index_and(rest);
    auto space = names.find(' ');
    return {ToolStartItem{std::string(names.substr(0, space)), std::string(names.substr(space + 1)),
                          std::nullopt, index}};
  }
  return {};
}

struct Outcome {
  Lines events;
  std::string result;  // "completed" / "output_limit" / "refused" or the error message
};

Outcome run(const std::vector<std::string>& chunks, PayloadParser parser = parse_commands,
            std::size_t max_bytes = ReplyBounds{}.max_bytes) {
  EventLog log;
  EventSink sink = log.sink();
  SseStream stream(std::move(parser), sink, "test", max_bytes);
  for (const std::string& chunk : chunks) {
    if (auto fed = stream.feed(chunk); !fed) return {log.lines, fed.error().message()};
  }
  auto stopped = stream.finish();
  if (!stopped) return {log.lines, stopped.error().message()};
  return {log.lines, log.lines.back().substr(5)};
}

TEST(SseStream, LinesAreCutFromBytesSoEverySplitGivesTheSameEvents) {
  const std::string body =
      "event: message_start\r\n"
      "data: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":25,"
      "\"output_tokens\":1}}}\r\n\r\n"
      ": keep-alive comment\r\n"
      "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\","
      "\"text\":\"Grüße — 日本\"}}\r\n\r\n"
      "data:{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\","
      "\"text\":\" 🙂\"}}\n\n"
      "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\"},"
      "\"usage\":{\"output_tokens\":9}}\r\n";
  const Lines expected{"usage:25,1,-,-,-,-", "text:Grüße — 日本", "text: 🙂", "usage:-,9,-,-,-,-",
                       "stop:output_limit"};
  EXPECT_EQ(run({body}, parse_anthropic_payload).events, expected);
  for (std::size_t cut = 1; cut < body.size(); ++cut) {
    auto outcome = run({body.substr(0, cut), body.substr(cut)}, parse_anthropic_payload);
    ASSERT_EQ(outcome.events, expected) << "split at byte " << cut;
  }
  std::vector<std::string> bytes;
  for (char c : body) bytes.emplace_back(1, c);
  EXPECT_EQ(run(bytes, parse_anthropic_payload).events, expected);
}

TEST(SseStream, DriverRules) {
  struct Case {
    std::string name;
    std::vector<std::string> chunks;
    Lines events;
    std::string result;
  };
  for (const auto& c : std::vector<Case>{
           {"no finish reason", {"data: text a\n"}, {"text:a", "stop:completed"}, "completed"},
           {"the later finish wins",
            {"data: stop length\ndata: stop refusal\n"},
            {"stop:refused"},
            "refused"},
           {"a last line without a line feed is dropped",
            {"data: text a\ndata: text b"},
            {"text:a", "stop:completed"},
            "completed"},
           {"other fields and blank lines are skipped",
            {"event: text x\nid: 3\nretry: 5\n\n   \ndata : text no\nDATA: text no\ndata: text "
             "yes\n"},
            {"text:yes", "stop:completed"},
            "completed"},
           {"a stream without one readable event fails",
            {"event: text x\ndata: nonsense\ndata:\n\n"},
            {},
            "test: the provider's answer could not be read"},
           {"an empty stream fails", {}, {}, "test: the provider's answer could not be read"},
           {"an error ends the stream after the items before it",
            {"data: text first\ndata: error test: broke\ndata: text never\n", "data: text nor\n"},
            {"text:first"},
            "test: broke"},
           {"empty text is not delivered", {"data: text\n"}, {"stop:completed"}, "completed"},
       }) {
    auto outcome = run(c.chunks);
    EXPECT_EQ(outcome.events, c.events) << c.name;
    EXPECT_EQ(outcome.result, c.result) << c.name;
  }
}

TEST(SseStream, ToolCallsAreAssembledFromTheirFragments) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    Lines events;
  };
  for (const auto& c : std::vector<Case>{
           {"fragments form the input",
            {"start 0 call_1 lookup", "args 0 {\"q\":", "args 0 \"tea\"}", "end 0", "text after"},
            {"tool:call_1|lookup|{\"q\":\"tea\"}", "text:after", "stop:completed"}},
           {"blank arguments give an empty object",
            {"start 0 c a", "args 0  ", "end 0"},
            {"tool:c|a|{}", "stop:completed"}},
           {"half an object gives null",
            {"start 0 c a", "args 0 {\"q\":", "end 0"},
            {"tool:c|a|null", "stop:completed"}},
           {"a second start under one index discards the first",
            {"start 0 c1 first", "args 0 [1]", "start 0 c2 second", "args 0 [2]", "end 0"},
            {"tool:c2|second|[2]", "stop:completed"}},
           {"fragments and ends without a start are dropped",
            {"args 4 {}", "end 4", "text t"},
            {"text:t", "stop:completed"}},
           {"calls left open come after everything else, before Stop",
            {"start 1 c1 b", "start 0 c0 a", "args 0 [0]", "text t", "stop length"},
            {"text:t", "tool:c0|a|[0]", "tool:c1|b|{}", "stop:output_limit"}},
       }) {
    std::string body;
    for (const std::string& line : c.lines) body += "data: " + line + "\n";
    EXPECT_EQ(run({body}).events, c.events) << c.name;
  }
}

TEST(SseStream, AFailingSinkEndsTheStreamAtOnce) {
  enum class SinkError { kClosed };
  int calls = 0;
  EventSink sink = [&](const StreamEvent&) -> Result<void> {
    ++calls;
    return fail(SinkError::kClosed, "the reader went away");
  };
  SseStream stream(parse_commands, sink, "test", ReplyBounds{}.max_bytes);
  auto fed = stream.feed("data: text one\ndata: text two\n");
  ASSERT_FALSE(fed);
  EXPECT_TRUE(fed.error().is(SinkError::kClosed));
  EXPECT_EQ(calls, 1);
}

TEST(SseStream, ALineBeyondOneMebibyteFailsTheStream) {
  std::string fits = "data: text " + std::string(kMaxStreamLine - 11, 'a');
  EXPECT_EQ(run({fits.substr(0, 500'000), fits.substr(500'000) + "\n"}).result, "completed");

  std::string too_long = fits + "a";
  auto outcome = run({too_long.substr(0, 700'000), too_long.substr(700'000)});
  EXPECT_EQ(outcome.result, "test: the reply stream sent a line longer than 1048576 bytes");
  EXPECT_TRUE(outcome.events.empty());
}

TEST(SseStream, TextAndToolArgumentsStopAtTheByteCapWithWhatCameBeforeDelivered) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    Lines events;
    std::string result;
  };
  const std::string cut =
      "test: the reply passed 10 bytes, the most one answer may hold, and was "
      "cut off there";
  for (const auto& c : std::vector<Case>{
           {"exactly at the cap",
            {"text 12345", "text 67890"},
            {"text:12345", "text:67890", "stop:completed"},
            "completed"},
           {"one byte over", {"text 12345", "text 678901", "text never"}, {"text:12345"}, cut},
           {"tool arguments count too",
            {"text 12345", "start 0 c a", "args 0 [1,2,3]", "end 0"},
            {"text:12345"},
            cut},
       }) {
    std::string body;
    for (const std::string& line : c.lines) body += "data: " + line + "\n";
    auto outcome = run({body}, parse_commands, 10);
    EXPECT_EQ(outcome.events, c.events) << c.name;
    EXPECT_EQ(outcome.result, c.result) << c.name;
  }
}

TEST(ToolInput, BlankIsAnObjectAndBrokenIsNull) {
  EXPECT_EQ(parse_tool_input(""), json::Value(json::Object{}));
  EXPECT_EQ(parse_tool_input(" \n\t"), json::Value(json::Object{}));
  EXPECT_EQ(parse_tool_input("{\"a\":1}"), json::Value(json::Object{{"a", 1}}));
  EXPECT_EQ(parse_tool_input("{\"a\":"), json::Value());
  EXPECT_EQ(parse_tool_input("[1] x"), json::Value());
}

TEST(FinishReason, ExactTextsOnly) {
  for (std::string_view limit : {"max_tokens", "length", "MAX_TOKENS"}) {
    EXPECT_EQ(map_finish_reason(limit), StopReason::kOutputLimit) << limit;
  }
  for (std::string_view refused :
       {"refusal", "content_filter", "SAFETY", "PROHIBITED_CONTENT", "BLOCKLIST", "IMAGE_SAFETY"}) {
    EXPECT_EQ(map_finish_reason(refused), StopReason::kRefused) << refused;
  }
  for (std::string_view other : {"end_turn", "stop", "STOP", "Length", "safety", "", "tool_use"}) {
    EXPECT_EQ(map_finish_reason(other), StopReason::kCompleted) << other;
  }
}

}  // namespace
}  // namespace pelr::providers
