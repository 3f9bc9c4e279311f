#include "shell/ipc_message.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/json/reader.h"
#include "shell/event_name.h"

namespace pelr::shell {
namespace {

TEST(IpcMessage, RequestsTheBridgeScriptSends) {
  auto request = parse_ipc_request(R"({"key":"k1","cmd":"get_matter","args":{"matterId":"x"}})");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->key, "k1");
  EXPECT_EQ(request->cmd, "get_matter");
  EXPECT_EQ(*request->args.get("matterId").as_string(), "x");

  for (std::string_view text :
       {R"({"key":"k","cmd":"list_matters"})", R"({"key":"k","cmd":"list_matters","args":null})"}) {
    auto defaulted = parse_ipc_request(text);
    ASSERT_TRUE(defaulted.has_value()) << text;
    EXPECT_TRUE(defaulted->args.is_object()) << text;
  }
}

TEST(IpcMessage, AnythingElseIsNoRequest) {
  for (std::string_view text : {
           "",
           "not json",
           R"("a string")",
           R"([1,2])",
           R"({"cmd":"list_matters","args":{}})",
           R"({"key":"k","args":{}})",
           R"({"key":"k","cmd":"","args":{}})",
           R"({"key":"k","cmd":7,"args":{}})",
           R"({"key":1,"cmd":"x","args":{}})",
           R"({"key":"k","cmd":"x","args":[1]})",
           R"({"key":"k","cmd":"x","args":"{}"})",
       }) {
    EXPECT_FALSE(parse_ipc_request(text).has_value()) << text;
  }
}

TEST(IpcMessage, EnvelopesCarryValuesAndPlainErrorTexts) {
  EXPECT_EQ(ok_envelope("null"), R"({"ok":true,"value":null})");
  EXPECT_EQ(ok_envelope(R"({"a":[1,2]})"), R"({"ok":true,"value":{"a":[1,2]}})");
  EXPECT_EQ(error_envelope("Command no_such_command not found"),
            R"({"ok":false,"error":"Command no_such_command not found"})");
  // Quotes, backslashes, line breaks and non-ASCII text survive as text.
  const std::string awkward = "a \"quoted\" \\ path\nline \xE2\x80\x94 \xE2\x80\xA8 end";
  auto parsed = json::parse(error_envelope(awkward));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->get("ok").as_bool(), false);
  EXPECT_EQ(*parsed->get("error").as_string(), awkward);
}

TEST(EventName, AllowedCharacters) {
  for (std::string_view name : {"chat-token", "table-cell-done", "a/b:c_d", "X9"}) {
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  }
  for (std::string_view name : {"", "chat token", "chat.token", "chat\"token", "\xC3\xA9"}) {
    EXPECT_FALSE(is_valid_event_name(name)) << name;
  }
}

}  // namespace
}  // namespace pelr::shell
