#include <gtest/gtest.h>

#include "providers/anthropic_client.h"
#include "providers/gemini_client.h"
#include "providers/openai_client.h"
#include "providers/sse_stream.h"
#include "support/provider_test_support.h"

namespace pelr::providers {
namespace {

using Lines = std::vector<std::string>;

// The events of a stream whose data lines are `payloads`, and "error:<text>"
// in place of Stop when it fails.
Lines events_of(PayloadParser parser, const std::vector<std::string>& payloads) {
  testing::EventLog log;
  EventSink sink = log.sink();
  SseStream stream(std::move(parser), sink, "test", ReplyBounds{}.max_bytes);
  std::string body;
  for (const std::string& payload : payloads) body += "data: " + payload + "\n\n";
  if (auto fed = stream.feed(body); !fed) {
    log.lines.push_back("error:" + fed.error().message());
    return log.lines;
  }
  if (auto stopped = stream.finish(); !stopped)
    log.lines.push_back("error:" + stopped.error().message());
  return log.lines;
}

TEST(AnthropicPayloads, ReadByTheirOwnType) {
  struct Case {
    std::string name;
    std::vector<std::string> payloads;
    Lines events;
  };
  for (
      const auto& c : std::vector<Case>{
          {"a whole reply with a tool call",
           {R"({"type":"message_start","message":{"usage":{"input_tokens":25,"output_tokens":1,"cache_read_input_tokens":7,"cache_creation_input_tokens":3}}})",
            R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})",
            R"({"type":"ping"})",
            R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hello"}})",
            R"({"type":"content_block_stop","index":0})",
            R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"toolu_1","name":"search","input":{}}})",
            R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"q\":"}})",
            R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"\"x\"}"}})",
            R"({"type":"content_block_stop","index":1})",
            R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":15}})",
            R"({"type":"message_stop"})"},
           {"usage:25,1,-,-,7,3", "text:Hello", "tool:toolu_1|search|{\"q\":\"x\"}",
            "usage:-,15,-,-,-,-", "stop:completed"}},
          {"refusal and the output limit",
           {R"({"type":"message_delta","delta":{"stop_reason":"refusal"}})"},
           {"stop:refused"}},
          {"malformed payloads give nothing",
           {"[DONE]", R"({"no":"type"})",
            R"({"type":"content_block_start","content_block":{"type":"tool_use","id":"a","name":"b"}})",
            R"({"type":"content_block_start","index":-1,"content_block":{"type":"tool_use","id":"a","name":"b"}})",
            R"({"type":"message_start","message":{"usage":{"input_tokens":5.0,"output_tokens":-1}}})"},
           {"usage:-,-,-,-,-,-", "stop:completed"}},
          {"an error event after text",
           {R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"partial"}})",
            R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"},
           {"text:partial", "error:anthropic: Overloaded"}},
          {"an error event without a message",
           {R"({"type":"error"})"},
           {"error:anthropic: stream error"}},
      }) {
    EXPECT_EQ(events_of(parse_anthropic_payload, c.payloads), c.events) << c.name;
  }
}

TEST(OpenAiPayloads, ReadFromTheFirstChoice) {
  struct Case {
    std::string name;
    std::vector<std::string> payloads;
    Lines events;
  };
  for (
      const auto& c : std::vector<Case>{
          {"text, a tool call in three deltas, usage last",
           {R"({"choices":[{"index":0,"delta":{"role":"assistant","content":"Hi"}}]})",
            R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","type":"function","function":{"name":"lookup","arguments":""}}]}}]})",
            R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"{\"a\":"}}]}}]})",
            R"({"choices":[{"delta":{"content":" there","tool_calls":[{"index":0,"function":{"arguments":"1}"}}]},"finish_reason":"tool_calls"}]})",
            R"({"choices":[],"usage":{"prompt_tokens":10,"completion_tokens":4,"total_tokens":14,"completion_tokens_details":{"reasoning_tokens":2},"prompt_tokens_details":{"cached_tokens":8}}})",
            "[DONE]"},
           {"text:Hi", "text: there", "usage:10,4,14,2,8,-", "tool:call_1|lookup|{\"a\":1}",
            "stop:completed"}},
          {"finish reasons",
           {R"({"choices":[{"delta":{},"finish_reason":"length"}]})"},
           {"stop:output_limit"}},
          {"content filter",
           {R"({"choices":[{"delta":{},"finish_reason":"content_filter"}]})"},
           {"stop:refused"}},
          {"deltas without an index, or a negative one, are ignored",
           {R"({"choices":[{"delta":{"tool_calls":[{"id":"x","function":{"name":"n","arguments":"{}"}}]}}]})",
            R"({"choices":[{"delta":{"tool_calls":[{"index":-1,"id":"y","function":{"name":"n","arguments":"{}"}}]}}]})",
            R"({"choices":[{"delta":{"tool_calls":[{"index":3,"function":{"arguments":"{}"}}]}}]})"},
           {"stop:completed"}},
          {"only the first choice is read",
           {R"({"choices":[{"delta":{"content":"a"}},{"delta":{"content":"b"}}]})",
            R"({"choices":[{"delta":{"content":""},"finish_reason":null}],"usage":null})"},
           {"text:a", "stop:completed"}},
          {"an error object",
           {R"({"error":{"message":"quota exceeded","type":"x"}})"},
           {"error:openai: quota exceeded"}},
          {"an error without a message is read on",
           {R"({"error":{"code":1},"choices":[{"delta":{"content":"still"}}]})"},
           {"text:still", "stop:completed"}},
      }) {
    EXPECT_EQ(events_of(parse_openai_payload, c.payloads), c.events) << c.name;
  }
}

TEST(GeminiPayloads, ReadFromTheFirstCandidate) {
  struct Case {
    std::string name;
    std::vector<std::string> payloads;
    Lines events;
  };
  for (
      const auto& c : std::vector<Case>{
          {"texts join before the call, which keeps its part position",
           {R"({"candidates":[{"content":{"role":"model","parts":[{"text":"A"},{"text":"B"},{"functionCall":{"name":"find","args":{"q":1}},"thoughtSignature":"sig=="}]},"finishReason":"STOP"}],"usageMetadata":{"promptTokenCount":3,"candidatesTokenCount":4,"totalTokenCount":9,"thoughtsTokenCount":2,"cachedContentTokenCount":1}})"},
           {"text:AB", "tool:gemini-find-2|find|{\"q\":1}|{\"thoughtSignature\":\"sig==\"}",
            "usage:3,4,9,2,1,-", "stop:completed"}},
          {"two payloads, two calls at index 0 with one id",
           {R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"f","args":{"n":1}}}]}}]})",
            R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"f"}}]}}]})"},
           {"tool:gemini-f-0|f|{\"n\":1}", "tool:gemini-f-0|f|{}", "stop:completed"}},
          {"a call without a name",
           {R"({"candidates":[{"content":{"parts":[{"functionCall":{"args":[]}}]}}]})"},
           {"tool:gemini--0||[]", "stop:completed"}},
          {"the output limit",
           {R"({"candidates":[{"finishReason":"MAX_TOKENS"}]})"},
           {"stop:output_limit"}},
          {"safety", {R"({"candidates":[{"finishReason":"IMAGE_SAFETY"}]})"}, {"stop:refused"}},
          {"usage alone, every payload its own",
           {R"({"usageMetadata":{"promptTokenCount":1}})",
            R"({"usageMetadata":{"promptTokenCount":2.5}})"},
           {"usage:1,-,-,-,-,-", "usage:-,-,-,-,-,-", "stop:completed"}},
          {"an error object",
           {R"({"error":{"code":429,"message":"Resource exhausted"}})"},
           {"error:gemini: Resource exhausted"}},
      }) {
    EXPECT_EQ(events_of(parse_gemini_payload, c.payloads), c.events) << c.name;
  }
}

}  // namespace
}  // namespace pelr::providers
