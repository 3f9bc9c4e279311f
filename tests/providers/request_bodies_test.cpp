#include "providers/request_bodies.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace pelr::providers {
namespace {

MessagePart text(std::string t) {
  return ContentBlock{TextContent{std::move(t)}};
}
MessagePart image(std::string mime, std::string data) {
  return ContentBlock{ImageContent{std::move(data), std::move(mime)}};
}
MessagePart audio() {
  return ContentBlock{AudioContent{"AAAA", "audio/wav"}};
}
MessagePart blob(std::optional<std::string> mime, std::string data = "QkxPQg==") {
  return ContentBlock{
      EmbeddedResource{BlobResourceContents{"file:///x", std::move(mime), std::move(data)}}};
}
MessagePart text_resource() {
  return ContentBlock{EmbeddedResource{TextResourceContents{"file:///t", "text/plain", "body"}}};
}
MessagePart call(std::string id, std::string name, std::string input,
                 std::optional<std::string> fields = std::nullopt) {
  std::optional<json::Value> provider_fields;
  if (fields) provider_fields = *json::parse(*fields);
  return ToolCall{std::move(id), std::move(name), *json::parse(input), std::move(provider_fields)};
}
MessagePart result(std::string id, std::vector<ToolCallContent> items,
                   std::optional<json::Value> extra = std::nullopt) {
  return ToolResult{std::move(id), std::move(items), std::move(extra)};
}
ToolCallContent text_item(std::string t) {
  return ContentItem{TextContent{std::move(t)}, {}};
}

Message user(std::vector<MessagePart> parts) {
  return {MessageRole::kUser, std::move(parts)};
}
Message assistant(std::vector<MessagePart> parts) {
  return {MessageRole::kAssistant, std::move(parts)};
}
Message system(std::string t) {
  return {MessageRole::kSystem, {text(std::move(t))}};
}

ModelRequest request(std::vector<Message> messages) {
  return ModelRequest{"draft-section-42", std::move(messages)};
}

const std::vector<OfferedTool> kTools{
    {"lookup", "Finds a clause", json::Object{{"type", "object"}}}};

std::string anthropic(const ModelRequest& r, std::span<const OfferedTool> tools = {},
                      bool cache = true) {
  return json::write(anthropic_body(r, tools, "claude-x", 8192, cache));
}
std::string gemini(const ModelRequest& r, std::span<const OfferedTool> tools = {}) {
  return json::write(gemini_body(r, tools, 8192));
}
std::string openai(const ModelRequest& r, std::span<const OfferedTool> tools = {},
                   std::string_view name = "openai") {
  return json::write(openai_body(r, tools, "gpt-x", name, 8192));
}

TEST(AnthropicBody, MembersInOrderWithSystemBlocksAndCacheMark) {
  auto r = request({user({text("a"), text("b")}), system("s1"), assistant({}), system("s2")});
  EXPECT_EQ(anthropic(r), R"({"model":"claude-x","max_tokens":8192,"stream":true,"messages":[)"
                          R"({"role":"user","content":"a\nb"},{"role":"assistant","content":""}],)"
                          R"("system":[{"type":"text","text":"s1"},)"
                          R"({"type":"text","text":"s2","cache_control":{"type":"ephemeral"}}]})");
  EXPECT_EQ(anthropic(request({system("only")}), {}, false),
            R"({"model":"claude-x","max_tokens":8192,"stream":true,"messages":[],)"
            R"("system":[{"type":"text","text":"only"}]})");
  EXPECT_EQ(anthropic(request({})),
            R"({"model":"claude-x","max_tokens":8192,"stream":true,"messages":[]})");
}

TEST(AnthropicBody, ContentBlocksForEveryPartKind) {
  auto r = request({
      user({text("look"), image("image/png", "iVBO"), text("and"), blob("application/pdf"),
            blob("image/jpeg", "/9j/"), blob("text/plain", "dGV4dA=="), audio()}),
      user({audio()}),
      assistant({call("toolu_1", "lookup", R"({"q":"tea"})", R"({"ignored":1})")}),
      user(
          {result("toolu_1", {text_item("{\"raw\":true}"), Diff{"/a.txt", std::nullopt, "new", {}}},
                  json::Value("never sent"))}),
  });
  EXPECT_EQ(
      anthropic(r, kTools),
      R"({"model":"claude-x","max_tokens":8192,"stream":true,"messages":[)"
      R"({"role":"user","content":[{"type":"text","text":"look"},)"
      R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"iVBO"}},)"
      R"({"type":"text","text":"and"},)"
      R"({"type":"document","source":{"type":"base64","media_type":"application/pdf","data":"QkxPQg=="}},)"
      R"({"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":"/9j/"}},)"
      R"({"type":"document","source":{"type":"base64","media_type":"text/plain","data":"dGV4dA=="}}]},)"
      R"({"role":"user","content":[]},)"
      R"({"role":"assistant","content":[{"type":"tool_use","id":"toolu_1","name":"lookup","input":{"q":"tea"}}]},)"
      R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"toolu_1","content":[)"
      R"({"type":"text","text":"{\"raw\":true}"},)"
      R"({"type":"text","text":"{\"type\":\"diff\",\"path\":\"/a.txt\",\"newText\":\"new\"}"}]}]}],)"
      R"("tools":[{"name":"lookup","description":"Finds a clause","input_schema":{"type":"object"}}]})");
}

TEST(GeminiBody, ContentsConfigSystemAndTools) {
  auto r =
      request({system("be brief"), user({text("a"), text("b")}), assistant({text("c")}),
               user({text("see"), image("image/png", "iVBO"), blob("application/pdf"), audio()}),
               user({audio()})});
  EXPECT_EQ(
      gemini(r, kTools),
      R"({"contents":[{"role":"user","parts":[{"text":"a\nb"}]},)"
      R"({"role":"model","parts":[{"text":"c"}]},)"
      R"({"role":"user","parts":[{"text":"see"},{"inlineData":{"mimeType":"image/png","data":"iVBO"}},)"
      R"({"inlineData":{"mimeType":"application/pdf","data":"QkxPQg=="}}]},)"
      R"({"role":"user","parts":[]}],)"
      R"("generationConfig":{"maxOutputTokens":8192},)"
      R"("systemInstruction":{"parts":[{"text":"be brief"}]},)"
      R"("tools":[{"functionDeclarations":[{"name":"lookup","description":"Finds a clause","parameters":{"type":"object"}}]}]})");
  EXPECT_EQ(gemini(request({user({})})), R"({"contents":[{"role":"user","parts":[{"text":""}]}],)"
                                         R"("generationConfig":{"maxOutputTokens":8192}})");
}

TEST(GeminiBody, ToolCallsCarryTheirSignatureAndResultsTheirCallsName) {
  auto r = request({
      assistant({call("c1", "find", R"({"q":1})", R"({"thoughtSignature":"sig"})")}),
      user({result("c1", {text_item("one"), text_item("two")})}),
      user({result("c9", {text_item("orphan")})}),
  });
  EXPECT_EQ(
      gemini(r),
      R"({"contents":[{"role":"model","parts":[{"functionCall":{"name":"find","args":{"q":1}},"thoughtSignature":"sig"}]},)"
      R"({"role":"user","parts":[{"functionResponse":{"name":"find","response":{"result":"one\ntwo"}}}]},)"
      R"({"role":"user","parts":[{"functionResponse":{"name":"c9","response":{"result":"orphan"}}}]}],)"
      R"("generationConfig":{"maxOutputTokens":8192}})");
}

TEST(GeminiBody, TheModelIsOnePercentEncodedPathSegment) {
  EXPECT_EQ(gemini_stream_url("http://127.0.0.1:9/v1beta", "gemini-flash-latest"),
            "http://127.0.0.1:9/v1beta/models/gemini-flash-latest:streamGenerateContent?alt=sse");
  EXPECT_EQ(gemini_stream_url("https://h/v1beta", "../x?key=1#f é"),
            "https://h/v1beta/models/..%2Fx%3Fkey%3D1%23f%20%C3%A9:streamGenerateContent?alt=sse");
}

TEST(OpenAiBody, SystemFirstTokenKeyByNameAndImagesAsDataUrls) {
  auto r =
      request({user({text("q")}), system("s"), user({image("image/png", "iVBO")}),
               user({blob("image/gif", "R0lG"), text("t"), audio()}), user({audio()}), user({})});
  EXPECT_EQ(
      openai(r, kTools),
      R"({"model":"gpt-x","stream":true,"stream_options":{"include_usage":true},"messages":[)"
      R"({"role":"system","content":"s"},{"role":"user","content":"q"},)"
      R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"data:image/png;base64,iVBO"}}]},)"
      R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"data:image/gif;base64,R0lG"}},{"type":"text","text":"t"}]},)"
      R"({"role":"user","content":[]},{"role":"user","content":""}],)"
      R"("tools":[{"type":"function","function":{"name":"lookup","description":"Finds a clause","parameters":{"type":"object"}}}],)"
      R"("max_completion_tokens":8192})");
  EXPECT_EQ(
      openai(request({}), {}, "fireworks"),
      R"({"model":"gpt-x","stream":true,"stream_options":{"include_usage":true},"messages":[],"max_tokens":8192})");
}

TEST(OpenAiBody, ToolCallsAndResults) {
  auto r = request({
      assistant({call("call_1", "lookup", R"({"q":"tea"})")}),
      user({text("here"), result("call_1", {text_item("r1"), text_item("r2")})}),
      assistant({text("thinking"), call("call_2", "lookup", "[]")}),
  });
  EXPECT_EQ(
      openai(r),
      R"({"model":"gpt-x","stream":true,"stream_options":{"include_usage":true},"messages":[)"
      R"({"role":"assistant","content":null,"tool_calls":[{"id":"call_1","type":"function","function":{"name":"lookup","arguments":"{\"q\":\"tea\"}"}}]},)"
      R"({"role":"tool","tool_call_id":"call_1","content":"r1\nr2"},{"role":"user","content":"here"},)"
      R"({"role":"assistant","content":"thinking","tool_calls":[{"id":"call_2","type":"function","function":{"name":"lookup","arguments":"[]"}}]}],)"
      R"("max_completion_tokens":8192})");
}

TEST(ResourceCheck, EachProviderCarriesItsOwnMediaTypes) {
  struct Case {
    std::optional<std::string> mime;
    bool anthropic, gemini, openai;
  };
  for (const auto& c : std::vector<Case>{
           {"image/png", true, true, true},
           {"image/svg+xml", true, true, true},
           {"image/", true, true, true},
           {"IMAGE/PNG", false, false, false},
           {"application/pdf", true, true, false},
           {"application/pdf; charset=x", false, false, false},
           {"text/plain", true, false, false},
           {"text/plain ", false, false, false},
           {"", false, false, false},
       }) {
    std::vector<Message> messages{user({blob(c.mime)})};
    EXPECT_EQ(!check_resource_media(messages, anthropic_accepts_media), c.anthropic) << *c.mime;
    EXPECT_EQ(!check_resource_media(messages, gemini_accepts_media), c.gemini) << *c.mime;
    EXPECT_EQ(!check_resource_media(messages, openai_accepts_media), c.openai) << *c.mime;
  }
  std::vector<Message> first_decides{system("s"), user({image("not/checked", "x"), blob("x/y")}),
                                     user({text_resource()})};
  EXPECT_EQ(check_resource_media(first_decides, anthropic_accepts_media),
            "this provider cannot carry a resource of type 'x/y'");
  for (const auto& part : {text_resource(), blob(std::nullopt)}) {
    std::vector<Message> messages{user({part})};
    EXPECT_EQ(check_resource_media(messages, anthropic_accepts_media),
              "a resource was sent with no declared media type, so it cannot be encoded");
  }
  std::vector<Message> inside_result{
      user({result("c", {ContentItem{EmbeddedResource{TextResourceContents{"u", {}, "t"}}, {}}})})};
  EXPECT_EQ(check_resource_media(inside_result, openai_accepts_media), std::nullopt);
}

TEST(ToolCallContent, JsonAndTextForms) {
  struct Case {
    ToolCallContent item;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {text_item("{\"a\":1}"), "{\"a\":1}"},
           {ContentItem{ImageContent{"iVBO", "image/png"}, json::Object{{"k", 1}}},
            R"({"type":"image","data":"iVBO","mimeType":"image/png"})"},
           {Diff{"/d/a.txt", std::nullopt, "n", {}},
            R"({"type":"diff","path":"/d/a.txt","newText":"n"})"},
           {Diff{"/d/a.txt", "", "n", json::Object{{"m", true}}},
            R"({"type":"diff","path":"/d/a.txt","oldText":"","newText":"n","_meta":{"m":true}})"},
           {Diff{"/d/\xFF.txt", "o", "n", {}}, ""},
           {Terminal{"term-1", {}}, R"({"type":"terminal","terminalId":"term-1"})"},
       }) {
    EXPECT_EQ(tool_call_content_text(c.item), c.text);
  }
  auto wrapped = tool_call_content_json(
      ContentItem{ResourceLink{"file:///a", "a", std::nullopt, "desc", "text/plain", 12},
                  json::Object{{"k", 1}}});
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(
      json::write(*wrapped),
      R"({"type":"content","content":{"type":"resource_link","uri":"file:///a","name":"a","description":"desc","mimeType":"text/plain","size":12},"_meta":{"k":1}})");
}

}  // namespace
}  // namespace pelr::providers
