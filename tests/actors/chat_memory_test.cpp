// The chat memory: a thread's history as the event log records it.

#include "actors/chat_memory.h"

#include "command_test_support.h"
#include "domain/stream_ids.h"

namespace pelr::actors::testing {
namespace {

namespace chat = domain::chat;
using chat::ChatRole;
using chat::TurnStatus;

// Appends chat events for a fresh matter through the command actor, loads them back with
// load_chat_memory, and compares the resulting history. Completed turns after the last deletion
// count, and neighbours of the same role merge into one message holding several texts. The later
// tests cover the accepted spellings of the session id and the two error kinds, one for a bad id
// and one for a log row that can't be decoded. Events must be sent before the load.
class ChatMemoryLoad : public CommandWorkspace {
 protected:
  ChatMemory memory() const { return {*commands_, store_}; }

  // An empty thread sends nothing, so the load runs against a matter that has no stream and must
  // still succeed with no messages.
  std::vector<HistoryMessage> history_after(const std::vector<chat::ChatEvent>& thread) {
    Uuid matter = Uuid::new_v4();
    for (const chat::ChatEvent& event : thread) {
      EXPECT_TRUE(send(AppendChatTurn{matter, event}));
    }
    Result<ChatHistory> loaded = load_chat_memory(memory(), matter.to_string());
    EXPECT_TRUE(loaded) << loaded.error().message();
    return loaded ? loaded->messages : std::vector<HistoryMessage>{};
  }
};

TEST_F(ChatMemoryLoad, CompletedTurnsSinceTheLastDeletionJoinedByRole) {
  auto user = [](std::string text, TurnStatus status = TurnStatus::kCompleted) {
    return chat_turn(ChatRole::kUser, std::move(text), status);
  };
  auto assistant = [](std::string text, TurnStatus status = TurnStatus::kCompleted) {
    return chat_turn(ChatRole::kAssistant, std::move(text), status);
  };
  chat::ChatEvent deleted = chat::ThreadDeleted{UtcTime()};
  struct Case {
    std::string what;
    std::vector<chat::ChatEvent> thread;
    std::vector<HistoryMessage> history;
  };
  // Joining happens after filtering: in the failed-reply case, dropping "partial" makes "A" and
  // "C" neighbours, giving one user message with two texts. An empty text is still an entry of its
  // own, as the last case shows.
  for (const Case& c : std::vector<Case>{
           {"no stream", {}, {}},
           {"alternating",
            {user("A"), assistant("B"), user("C")},
            {{ChatRole::kUser, {"A"}}, {ChatRole::kAssistant, {"B"}}, {ChatRole::kUser, {"C"}}}},
           {"a failed reply is left out, and the users' turns join",
            {user("A"), assistant("partial", TurnStatus::kFailed), user("C")},
            {{ChatRole::kUser, {"A", "C"}}}},
           {"cancelled turns are left out",
            {user("A", TurnStatus::kCancelled), assistant("B")},
            {{ChatRole::kAssistant, {"B"}}}},
           {"after a deletion",
            {user("A"), assistant("B"), deleted, user("C")},
            {{ChatRole::kUser, {"C"}}}},
           {"after the last of two deletions",
            {user("A"), deleted, user("B"), deleted, assistant("C")},
            {{ChatRole::kAssistant, {"C"}}}},
           {"a deletion last", {user("A"), deleted}, {}},
           {"contents whole and unchanged",
            {user("  line one\n\nline two  "), user("")},
            {{ChatRole::kUser, {"  line one\n\nline two  ", ""}}}},
       }) {
    EXPECT_EQ(history_after(c.thread), c.history) << c.what;
  }
}

TEST_F(ChatMemoryLoad, AnyUuidFormReadsTheSameThreadAndIsEchoed) {
  Uuid matter = Uuid::new_v4();
  ASSERT_TRUE(send(AppendChatTurn{matter, chat_turn(ChatRole::kUser, "hello")}));
  std::string plain = matter.to_string();
  std::string upper = plain;
  // Only the hex letters change; digits and hyphens stay as they are, so this spells the same
  // UUID.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  for (const std::string& form : {plain, upper, "{" + plain + "}", "urn:uuid:" + plain}) {
    Result<ChatHistory> loaded = load_chat_memory(memory(), form);
    ASSERT_TRUE(loaded) << form;
    // The session id comes back exactly as the caller wrote it, braces or prefix included,
    // although every form reads the same stream.
    EXPECT_EQ(loaded->session_id, form);
    EXPECT_EQ(loaded->messages, (std::vector<HistoryMessage>{{ChatRole::kUser, {"hello"}}}));
  }
}

TEST_F(ChatMemoryLoad, Failures) {
  Result<ChatHistory> not_an_id = load_chat_memory(memory(), "matter-1");
  ASSERT_FALSE(not_an_id);
  EXPECT_TRUE(not_an_id.error().is(ChatMemoryError::kInvalidArguments));
  // Parsing the same text here supplies the parser's own reason, so this test pins just the prefix
  // put before it.
  Result<Uuid> reason = Uuid::parse("matter-1");
  EXPECT_EQ(not_an_id.error().message(),
            "invalid tool arguments: session id is not a matter id: " + reason.error().message());

  Uuid matter = Uuid::new_v4();
  ASSERT_TRUE(send(AppendChatTurn{matter, chat_turn(ChatRole::kUser, "hello")}));
  // The row stays in place and `{}` is valid JSON, but it lacks what a chat event needs, so the
  // failure comes from decoding and not from an absent stream.
  event_sql("UPDATE pellarion_events SET data = '{}' WHERE stream_id = '" +
            domain::chat_stream_id(matter) + "'");
  Result<ChatHistory> unreadable = load_chat_memory(memory(), matter.to_string());
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().is(ChatMemoryError::kOther));
  EXPECT_TRUE(unreadable.error().message().starts_with(
      "reading the chat log failed: failed to deserialize JSON for field 'data'"))
      << unreadable.error().message();
}

}  // namespace
}  // namespace pelr::actors::testing
