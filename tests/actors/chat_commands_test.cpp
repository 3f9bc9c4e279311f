// Ready events appended at a stream's head: chat turns and chat scopes here,
// and the head lookup shared with cell and section outcomes (overflow, exact
// stream id).

#include "command_test_support.h"
#include "domain/chat/scope_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/stream_ids.h"
#include "domain/tabular/table_event.h"
#include "readmodel/chat_queries.h"

namespace pelr::actors::testing {
namespace {

namespace chat = domain::chat;

// Tests check two sides of a command: the events stored in the matter's stream, and the rows
// derived from them in the read model.
class ChatCommands : public CommandWorkspace {
 protected:
  // Reads the event store, so it still shows the turns when updating the rows has failed.
  std::vector<store::StoredEvent<chat::ChatEvent>> thread() {
    return events<chat::ChatEventCodec>(domain::chat_stream_id(matter_));
  }

  std::vector<std::string> row_contents() {
    std::vector<std::string> contents;
    auto rows = readmodel::list_chat_messages(*pool_, matter_);
    EXPECT_TRUE(rows) << rows.error().message();
    for (const auto& message : *rows) contents.push_back(message.content);
    return contents;
  }

  // GoogleTest builds a new fixture for each test, so each one starts with an unused matter and an
  // empty stream.
  Uuid matter_ = Uuid::new_v4();
};

TEST_F(ChatCommands, TurnsAreAppendedAsGivenAndFollowedByTheirRows) {
  chat::ChatEvent question = chat_turn(chat::ChatRole::kUser, "What is the rent?");
  // The optional fields are filled and the time is one second after the 1970 epoch, so a handler
  // that dropped a field or stamped its own time would fail the comparisons below.
  chat::ChatEvent answer = chat::TurnAppended{.message_id = Uuid::new_v4(),
                                              .role = chat::ChatRole::kAssistant,
                                              .content = "EUR 100",
                                              .status = chat::TurnStatus::kFailed,
                                              .provider = "anthropic",
                                              .model = "m",
                                              .error = "cut off",
                                              .created_at = UtcTime::from_unix(1, 0)};
  ASSERT_TRUE(send(AppendChatTurn{matter_, question}));
  ASSERT_TRUE(send(AppendChatTurn{matter_, answer}));

  auto stored = thread();
  ASSERT_EQ(stored.size(), 2u);
  // Versions count from 0, so the second event has version 1.
  EXPECT_EQ(stored[0].version, 0u);
  EXPECT_EQ(stored[1].version, 1u);
  EXPECT_EQ(stored[0].name, "chat");
  EXPECT_EQ(stored[0].data, question);
  EXPECT_EQ(stored[1].data, answer);  // the sender's ids and times are kept

  auto rows = readmodel::list_chat_messages(*pool_, matter_);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[1].id, std::get<chat::TurnAppended>(answer).message_id);
  EXPECT_EQ((*rows)[1].error, "cut off");
  EXPECT_EQ((*rows)[1].created_at, UtcTime::from_unix(1, 0));
}

TEST_F(ChatCommands, ADeletedThreadContinuesItsStreamAndKeepsOnlyNewRows) {
  for (const char* content : {"a", "b", "c"}) {
    ASSERT_TRUE(send(AppendChatTurn{matter_, chat_turn(chat::ChatRole::kUser, content)}));
  }
  ASSERT_TRUE(send(AppendChatTurn{matter_, chat::ThreadDeleted{now()}}));
  EXPECT_TRUE(row_contents().empty());
  ASSERT_TRUE(send(AppendChatTurn{matter_, chat_turn(chat::ChatRole::kUser, "d")}));
  // The three turns take versions 0 to 2 and the deletion takes 3, so "d" lands at 4. Deleting
  // clears the rows but neither removes events nor restarts the numbering.
  EXPECT_EQ(thread().back().version, 4u);
  EXPECT_EQ(row_contents(), std::vector<std::string>{"d"});
}

TEST_F(ChatCommands, AFailedChatRowIsLoggedWithTheMatter) {
  // Without its table the row update must fail, while the append before it succeeds. The command
  // therefore still reports success, and the failure shows in the log alone.
  read_model_sql("DROP TABLE chat_messages");
  ASSERT_TRUE(send(AppendChatTurn{matter_, chat_turn(chat::ChatRole::kUser, "hi")}));
  EXPECT_EQ(thread().size(), 1u);
  expect_failed_row_update(
      "post-append chat projection apply failed; event is durable, read model will recover on "
      "next rebuild",
      "matter_id", matter_, "no such table: chat_messages");

  // The rebuild restores the dropped table's content from the stored event, which shows that the
  // failed update lost nothing.
  ASSERT_TRUE(rebuild());
  EXPECT_EQ(row_contents(), std::vector<std::string>{"hi"});
}

TEST_F(ChatCommands, ScopesAreAppendedAsGivenEveryTime) {
  Uuid a = Uuid::new_v4();
  Uuid b = Uuid::new_v4();
  ASSERT_TRUE(send(SetChatScope{matter_, {}}));
  // The order and the repeated id are deliberate: the stored scope must keep {b, a, b}, neither
  // sorted nor reduced to two ids.
  ASSERT_TRUE(send(SetChatScope{matter_, {b, a, b}}));
  ASSERT_TRUE(send(SetChatScope{matter_, {b, a, b}}));  // the same again is not suppressed
  auto stored = events<chat::ScopeEventCodec>(domain::scope_stream_id(matter_));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].name, "scope");
  EXPECT_EQ(stored[0].data, chat::ScopeEvent(chat::ScopeChanged{{}}));
  EXPECT_EQ(stored[2].data, chat::ScopeEvent(chat::ScopeChanged{{b, a, b}}));
  EXPECT_EQ(stored[2].version, 2u);
}

// Runs four commands, each with its own kind of stream, through the same steps, since all of them
// must refuse to go past the last version.
TEST_F(ChatCommands, AHeadAtTheLastVersionTakesNoReadyEvent) {
  Uuid id = Uuid::new_v4();
  struct Case {
    std::string stream;
    // The lambdas hold `id` by reference, which works because it outlives the loop that calls
    // them.
    std::function<Result<void>()> request;
  };
  // One id serves all four cases, as the stream id functions put a different prefix before it.
  for (const Case& c : std::vector<Case>{
           {domain::chat_stream_id(id),
            [&] {
              return send(AppendChatTurn{id, chat_turn(chat::ChatRole::kUser, "x")});
            }},
           {domain::scope_stream_id(id),
            [&] {
              return send(SetChatScope{id, {}});
            }},
           {domain::table_stream_id(id),
            [&] {
              return send(RecordCell{id, domain::tabular::CellStarted{id, id}});
            }},
           {domain::draft_stream_id(id),
            [&] {
              return send(RecordSection{id, domain::drafting::SectionStarted{id}});
            }},
       }) {
    // A first ready event creates the stream at version 0 ...
    ASSERT_TRUE(c.request()) << c.stream;
    // ... and one whose head sits at the last version is refused.
    event_sql("UPDATE pellarion_streams SET last_version = 4294967295 WHERE id = '" + c.stream +
              "'");
    // The expected message starts with the stream's prefix, the part before the first dash: "chat"
    // for a chat stream.
    std::string kind = c.stream.substr(0, c.stream.find('-'));
    // 4294967295 is the largest 32-bit unsigned value, so the next version would not fit.
    EXPECT_EQ(outcome(c.request()), kind + " stream " + c.stream + " has overflowed u32::MAX");
    // The count is still 1, the event that created the stream: the refused one was not stored.
    EXPECT_EQ(stored_texts(c.stream).size(), 1u);
  }
}

TEST_F(ChatCommands, OnlyTheStreamWithExactlyThisIdIsItsHead) {
  // Listed under the same prefix, but not this stream: ignored.
  std::string stream = domain::chat_stream_id(matter_);
  // One decoy extends the real id and the other differs in letter case alone; substr(5) drops the
  // five characters of "chat-". A lookup by prefix or without regard to case would find them.
  for (std::string decoy : {stream + "-old", "CHAT-" + stream.substr(5)}) {
    append_directly<chat::ChatEventCodec>(decoy, chat_turn(chat::ChatRole::kUser, "decoy"));
    // The second event moves each decoy's head to version 1, so mistaking it for the thread's head
    // would not give the version 0 expected below.
    append_directly<chat::ChatEventCodec>(decoy, chat_turn(chat::ChatRole::kUser, "decoy"));
  }
  ASSERT_TRUE(send(AppendChatTurn{matter_, chat_turn(chat::ChatRole::kUser, "mine")}));
  EXPECT_EQ(thread().front().version, 0u);
}

}  // namespace
}  // namespace pelr::actors::testing
