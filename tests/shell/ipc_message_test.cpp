/*
 * Covers the text that passes between the page and the program. read_ipc_request takes a message
 * and the launch's key and has three outcomes: nothing, when the key is not there; an error text,
 * when the key is there but the message is unusable; or the request. The envelope functions build
 * the JSON that goes back, and the last test fixes which characters an event name may hold.
 */
#include "shell/ipc_message.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/json/reader.h"
#include "shell/event_name.h"

namespace pelr::shell {
namespace {

TEST(IpcMessage, RequestsTheBridgeScriptSends) {
  auto reading =
      read_ipc_request(R"({"key":"k1","cmd":"get_matter","args":{"matterId":"x"}})", "k1");
  // The outer value says whether the message gets an answer at all, the inner one whether it could
  // be read. Both must be checked before the request is used.
  ASSERT_TRUE(reading.has_value());
  ASSERT_TRUE(reading->has_value()) << reading->error();
  EXPECT_EQ((*reading)->key, "k1");
  EXPECT_EQ((*reading)->cmd, "get_matter");
  EXPECT_EQ(*(*reading)->args.get("matterId").as_string(), "x");

  for (std::string_view text :
       {R"({"key":"k","cmd":"list_matters"})", R"({"key":"k","cmd":"list_matters","args":null})"}) {
    auto defaulted = read_ipc_request(text, "k");
    ASSERT_TRUE(defaulted.has_value() && defaulted->has_value()) << text;
    // Missing args and a null args both end up as an object, so a command can look up its
    // arguments without testing for null first.
    EXPECT_TRUE((*defaulted)->args.is_object()) << text;
  }
}

// Only a message without this launch's key goes unanswered.
TEST(IpcMessage, MessagesWithoutTheKeyAreDropped) {
  // The key must be a string and match in full: 1 and "kk" both fail against "k". Text that is not
  // valid JSON is judged by how it begins, so the last case is dropped for its leading space
  // although its key is right.
  for (std::string_view text : {
           "",
           "not json",
           R"("a string")",
           R"([1,2])",
           R"({"cmd":"list_matters","args":{}})",
           R"({"key":"other","cmd":"list_matters","args":{}})",
           R"({"key":1,"cmd":"x","args":{}})",
           R"({"key":"kk","cmd":"x","args":{}})",
           R"({"key":"other","cmd":"x","args":{"a":"\ud800"}})",
           R"({"key":"kk","cmd":"x","args":{"a":"\ud800"}})",
           R"( {"key":"k","cmd":"x","args":{"a":"\ud800"}})",
       }) {
    EXPECT_FALSE(read_ipc_request(text, "k").has_value()) << text;
  }
}

// A message with the key that cannot be read is answered with the argument
// error, so the page's call fails with the reason instead of "not answered".
TEST(IpcMessage, UnreadableMessagesWithTheKeyAnswerTheArgumentError) {
  // 200 nested arrays are well-formed JSON but go past the reader's depth limit.
  const std::string deep = R"({"key":"k","cmd":"echo","args":{"a":)" + std::string(200, '[') +
                           std::string(200, ']') + "}}";
  auto reader_text = [](std::string_view json_text) {
    // Only for text the reader rejects, since error() may be called only on a failed parse. Taking
    // the wording from the reader keeps the expected texts below in step with it.
    return json::parse(json_text).error().message();
  };
  struct Case {
    std::string text;
    std::string error;
  };
  // The error names the command even when the rest of the message cannot be parsed, with its
  // escapes decoded: "a\"b" in the JSON appears as a"b. If the name is missing, is not a string or
  // is itself unreadable, it is left empty between the backquotes.
  for (const Case& c : std::vector<Case>{
           {R"({"key":"k","cmd":"x","args":[1]})",
            "invalid args `args` for command `x`: invalid type: sequence, expected a map"},
           {R"({"key":"k","cmd":"x","args":"{}"})",
            R"(invalid args `args` for command `x`: invalid type: string "{}", expected a map)"},
           {R"({"key":"k","cmd":"","args":{}})",
            "invalid args `cmd` for command ``: the command name must be a non-empty string"},
           {R"({"key":"k","cmd":7,"args":{}})",
            "invalid args `cmd` for command ``: the command name must be a non-empty string"},
           {R"({"key":"k","args":{}})",
            "invalid args `cmd` for command ``: the command name must be a non-empty string"},
           {R"({"key":"k","cmd":"echo","args":{"a":"\ud800"}})",
            "invalid args `args` for command `echo`: " +
                reader_text(R"({"key":"k","cmd":"echo","args":{"a":"\ud800"}})")},
           {deep, "invalid args `args` for command `echo`: " + reader_text(deep)},
           {R"({"key":"k","cmd":"a\"b","args":{"a":"\udc00"}})",
            "invalid args `args` for command `a\"b`: " +
                reader_text(R"({"key":"k","cmd":"a\"b","args":{"a":"\udc00"}})")},
           {R"({"key":"k","cmd":"\ud800","args":{}})",
            "invalid args `args` for command ``: " +
                reader_text(R"({"key":"k","cmd":"\ud800","args":{}})")},
       }) {
    auto reading = read_ipc_request(c.text, "k");
    ASSERT_TRUE(reading.has_value()) << c.text;
    ASSERT_FALSE(reading->has_value()) << c.text;
    EXPECT_EQ(reading->error(), c.error) << c.text;
  }
  // The expected text for the deep message comes from the reader itself, so this makes sure that
  // it fails for its nesting and not for some other fault.
  EXPECT_TRUE(reader_text(deep).starts_with("recursion limit exceeded")) << reader_text(deep);
}

TEST(IpcMessage, EnvelopesCarryValuesAndPlainErrorTexts) {
  // ok_envelope inserts its argument as raw JSON, so the caller must pass a complete JSON value;
  // the other three write theirs as a string.
  EXPECT_EQ(ok_envelope("null"), R"({"ok":true,"value":null})");
  EXPECT_EQ(ok_envelope(R"({"a":[1,2]})"), R"({"ok":true,"value":{"a":[1,2]}})");
  EXPECT_EQ(error_envelope("Command no_such_command not found"),
            R"({"ok":false,"error":"Command no_such_command not found"})");
  EXPECT_EQ(parts_envelope("17"), R"({"ok":true,"parts":"17"})");
  EXPECT_EQ(bytes_envelope("ab"), R"({"ok":true,"bytes":"ab"})");
  // Quotes, backslashes, line breaks and non-ASCII text survive as text.
  const std::string awkward = "a \"quoted\" \\ path\nline \xE2\x80\x94 \xE2\x80\xA8 end";
  // Parsing the envelope back checks the escaping by its result, whichever valid JSON spelling was
  // used.
  auto parsed = json::parse(error_envelope(awkward));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->get("ok").as_bool(), false);
  EXPECT_EQ(*parsed->get("error").as_string(), awkward);
}

TEST(EventName, AllowedCharacters) {
  for (std::string_view name : {"chat-token", "table-cell-done", "a/b:c_d", "X9"}) {
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  }
  // Apart from ASCII letters and digits, the accepted names above use only "-", "/", ":" and "_".
  // An empty name is refused too.
  for (std::string_view name : {"", "chat token", "chat.token", "chat\"token", "\xC3\xA9"}) {
    EXPECT_FALSE(is_valid_event_name(name)) << name;
  }
}

}  // namespace
}  // namespace pelr::shell
