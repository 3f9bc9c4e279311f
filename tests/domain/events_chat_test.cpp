// Chat events and chat scope events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/chat/chat_event.h"
#include "domain/chat/scope_event.h"
#include "domain/event_test_support.h"
#include "domain/stream_ids.h"

namespace pelr::domain::chat {
namespace {

using testing::at;
using testing::error_of;
using testing::id;

// These fragments have neither braces nor outer commas; turn_text and the rows that build their
// own JSON add them. The id is the text of id(5) and the time that of user_turn, so both must
// change together.
const std::string kMessage = R"("message_id":"00000000-0000-4000-8000-000000000005")";
const std::string kCreated = R"("created_at":"2025-03-01T09:15:00Z")";

// The base of the turns below: a completed user turn without provider, model or error. The tests
// copy it and change single fields.
TurnAppended user_turn(std::string content = "What is the break date?") {
  return {.message_id = id(5),
          .role = ChatRole::kUser,
          .content = std::move(content),
          .status = TurnStatus::kCompleted,
          .provider = std::nullopt,
          .model = std::nullopt,
          .error = std::nullopt,
          .created_at = at("2025-03-01T09:15:00Z")};
}

// Puts the given fields between message id and time, the order in which the codec writes them. A
// comma is added on both sides, so the middle must not be empty and must not begin or end with
// one.
std::string turn_text(std::string_view middle) {
  return R"({"type":"turnAppended",)" + kMessage + "," + std::string(middle) + "," + kCreated + "}";
}

TEST(ChatEvents, EveryVariantHasItsGoldenText) {
  TurnAppended assistant = user_turn("The break date is [1].");
  assistant.role = ChatRole::kAssistant;
  assistant.provider = "anthropic";
  assistant.model = "claude-sonnet";
  // Copied only after provider and model are set, so the failed turn has them too. The cancelled
  // turn starts from user_turn again and is written with null for both.
  TurnAppended failed = assistant;
  failed.content = "The break";
  failed.status = TurnStatus::kFailed;
  failed.error = "the provider closed the stream";
  TurnAppended cancelled = user_turn("");
  cancelled.status = TurnStatus::kCancelled;
  struct Case {
    ChatEvent event;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {user_turn(),
            turn_text(R"("role":"user","content":"What is the break date?","status":"completed",)"
                      R"("provider":null,"model":null,"error":null)")},
           {assistant,
            turn_text(R"("role":"assistant","content":"The break date is [1].",)"
                      R"("status":"completed","provider":"anthropic","model":"claude-sonnet",)"
                      R"("error":null)")},
           {failed, turn_text(R"("role":"assistant","content":"The break","status":"failed",)"
                              R"("provider":"anthropic","model":"claude-sonnet",)"
                              R"("error":"the provider closed the stream")")},
           {cancelled, turn_text(R"("role":"user","content":"","status":"cancelled",)"
                                 R"("provider":null,"model":null,"error":null)")},
           {ThreadDeleted{at("2025-03-02T00:00:00Z")},
            R"({"type":"threadDeleted","deleted_at":"2025-03-02T00:00:00Z"})"},
       }) {
    // Compares in both directions: the event must be written as exactly this text, key order
    // included, and the text must read back as an equal event.
    testing::expect_golden<ChatEventCodec>(c.event, c.text);
  }
}

TEST(ChatEvents, OptionalTextsReadAlikeMissingOrNull) {
  // The three optional fields are written as null and not left out, so a text that omits them
  // comes back longer than it was read.
  const std::string canonical = turn_text(
      R"("role":"user","content":"q","status":"completed","provider":null,"model":null,"error":null)");
  testing::expect_rewritten<ChatEventCodec>(
      turn_text(R"("role":"user","content":"q","status":"completed")"), canonical);
  testing::expect_rewritten<ChatEventCodec>(canonical, canonical);
  // An empty text is a text, not an absent value.
  auto empty = ChatEventCodec::read(
      turn_text(R"("role":"user","content":"q","status":"completed","provider":"")"));
  // The result must hold an event before it is dereferenced on the next line; a failure prints the
  // codec's message.
  ASSERT_TRUE(empty) << empty.error().message();
  // A provider of "" must not collapse into an absent one, which would be written back as null.
  EXPECT_EQ(std::get<TurnAppended>(*empty).provider, std::optional<std::string>(""));
  // Unknown keys, such as citations, are skipped.
  testing::expect_rewritten<ChatEventCodec>(
      turn_text(R"("citations":[{"number":1}],"role":"user","content":"q","status":"completed")"),
      canonical);
  // The array form holds all eight values, absent ones as null.
  testing::expect_rewritten<ChatEventCodec>(
      R"(["turnAppended","00000000-0000-4000-8000-000000000005","user","q","completed",)"
      R"(null,null,null,"2025-03-01T09:15:00Z"])",
      canonical);
}

TEST(ChatEvents, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Codes and keys match by exact case, so "Role" is skipped as an unknown key and role is then
  // reported missing. Content is required and may not be null, unlike provider, model and error.
  // Faults in the tag or in the outer form give line and column, while faults inside the variant's
  // fields do not: "turnRemoved" ends at column 21. In the array form the tag is not counted, so
  // seven values after "turnAppended" are one too few.
  for (const Case& c : std::vector<Case>{
           {turn_text(R"("role":"system","content":"q","status":"completed")"),
            "unknown variant `system`, expected `user` or `assistant`"},
           {turn_text(R"("role":"User","content":"q","status":"completed")"),
            "unknown variant `User`, expected `user` or `assistant`"},
           {turn_text(R"("role":"user","content":"q","status":"done")"),
            "unknown variant `done`, expected one of `completed`, `failed`, `cancelled`"},
           {turn_text(R"("Role":"user","content":"q","status":"completed")"),
            "missing field `role`"},
           {R"({"type":"turnAppended",)" + kMessage + R"(,"content":"q","status":"completed"})",
            "missing field `role`"},
           {turn_text(R"("role":"user","content":null,"status":"completed")"),
            "invalid type: null, expected a string"},
           {turn_text(R"("role":"user","status":"completed")"), "missing field `content`"},
           {R"({"type":"threadDeleted"})", "missing field `deleted_at`"},
           {R"({"type":"turnRemoved"})",
            "unknown variant `turnRemoved`, expected `turnAppended` or `threadDeleted` at line 1 "
            "column 21"},
           {R"(["turnAppended","00000000-0000-4000-8000-000000000005","user","q","completed",)"
            R"(null,null,"2025-03-01T09:15:00Z"])",
            "invalid length 7, expected struct variant ChatEvent::TurnAppended with 8 elements"},
           {R"(["threadDeleted"])",
            "invalid length 0, expected struct variant ChatEvent::ThreadDeleted with 1 element"},
           {R"(null)",
            "invalid type: null, expected internally tagged enum ChatEvent at line 1 column 4"},
       }) {
    EXPECT_EQ(error_of(ChatEventCodec::read(c.text)), c.error) << c.text;
  }
}

TEST(ChatEvents, TurnCodes) {
  EXPECT_EQ(chat_role_as_str(ChatRole::kAssistant), "assistant");
  EXPECT_EQ(turn_status_as_str(TurnStatus::kCancelled), "cancelled");
  EXPECT_EQ(*parse_chat_role("user"), ChatRole::kUser);
  EXPECT_EQ(*parse_turn_status("failed"), TurnStatus::kFailed);
  // The parser gives the same message as the codec does for an unknown status, without a position,
  // and refuses a capital letter.
  EXPECT_EQ(error_of(parse_turn_status("Completed")),
            "unknown variant `Completed`, expected one of `completed`, `failed`, `cancelled`");
  // The stream id is a fixed prefix in front of the lower-case hyphenated id, and scope streams
  // differ from chat streams only in that prefix.
  EXPECT_EQ(chat_stream_id(id(1)), "chat-00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(ChatEventCodec::kName, "chat");
}

TEST(ScopeEvents, ListsAreWrittenInOrderAndReadBack) {
  // The list is neither sorted nor freed of duplicates: 7, 2, 7 is written and read back as it
  // stands.
  testing::expect_golden<ScopeEventCodec>(
      ScopeChanged{{id(7), id(2), id(7)}},
      R"({"type":"scopeChanged","document_ids":["00000000-0000-4000-8000-000000000007",)"
      R"("00000000-0000-4000-8000-000000000002","00000000-0000-4000-8000-000000000007"]})");
  // An empty scope is a set scope with no document.
  testing::expect_golden<ScopeEventCodec>(ScopeChanged{},
                                          R"({"type":"scopeChanged","document_ids":[]})");
  // Ids in other forms, keys in another order, unknown keys.
  testing::expect_rewritten<ScopeEventCodec>(
      R"({"matter_id":1,"document_ids":["67E55044-10B1-426F-9247-BB680E5FE0C8",)"
      R"("67e5504410b1426f9247bb680e5fe0c8","{67e55044-10b1-426f-9247-bb680e5fe0c8}",)"
      R"("urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"],"type":"scopeChanged"})",
      R"({"type":"scopeChanged","document_ids":["67e55044-10b1-426f-9247-bb680e5fe0c8",)"
      R"("67e55044-10b1-426f-9247-bb680e5fe0c8","67e55044-10b1-426f-9247-bb680e5fe0c8",)"
      R"("67e55044-10b1-426f-9247-bb680e5fe0c8"]})");
  // In the array form the list follows the tag directly, as the variant's only field.
  testing::expect_rewritten<ScopeEventCodec>(R"(["scopeChanged",[]])",
                                             R"({"type":"scopeChanged","document_ids":[]})");
  EXPECT_EQ(scope_stream_id(id(1)), "scope-00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(ScopeEventCodec::kName, "scope");
}

TEST(ScopeEvents, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The columns show when a fault is noticed. A missing type is known only at the closing brace,
  // column 19, while a second type is refused at its key, column 29, before its value is read. An
  // unknown variant is reported at the end of its text, column 22. Null is not an empty list, and
  // a number in the list is refused as an id. Unlike unknown keys, a repeated document_ids key is
  // an error.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"scopeChanged","document_ids":null})",
            "invalid type: null, expected a sequence"},
           {R"({"type":"scopeChanged","document_ids":{}})",
            "invalid type: map, expected a sequence"},
           {R"({"type":"scopeChanged"})", "missing field `document_ids`"},
           {R"({"type":"scopeChanged","document_ids":[],"document_ids":[]})",
            "duplicate field `document_ids`"},
           {R"({"type":"scopeChanged","document_ids":[5]})",
            "invalid type: integer `5`, expected a formatted UUID string"},
           {R"({"type":"ScopeChanged","document_ids":[]})",
            "unknown variant `ScopeChanged`, expected `scopeChanged` at line 1 column 22"},
           {R"({"document_ids":[]})", "missing field `type` at line 1 column 19"},
           {R"({"type":"scopeChanged","type":"scopeChanged"})",
            "duplicate field `type` at line 1 column 29"},
           {R"({"type":false})",
            "invalid type: boolean `false`, expected variant identifier at line 1 column 13"},
           {R"("scopeChanged")",
            "invalid type: string \"scopeChanged\", expected internally tagged enum ScopeEvent at "
            "line 1 column 14"},
           {R"(["scopeChanged"])",
            "invalid length 0, expected struct variant ScopeEvent::ScopeChanged with 1 element"},
       }) {
    EXPECT_EQ(error_of(ScopeEventCodec::read(c.text)), c.error) << c.text;
  }
  // Only the start of the message is fixed here; what follows the prefix may vary. The leading ::
  // is needed, since plain testing would find pelr::domain::testing in this namespace, which has
  // no StartsWith.
  EXPECT_THAT(error_of(ScopeEventCodec::read(R"({"type":"scopeChanged","document_ids":["x"]})")),
              ::testing::StartsWith("UUID parsing failed: "));
}

}  // namespace
}  // namespace pelr::domain::chat
