// What each chat and workflow event writes into its row.

#include <gtest/gtest.h>

#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

namespace chat = d::chat;
namespace workflows = d::workflows;
using d::tabular::ColumnFormat;
using d::tabular::TabularColumn;

class ChatRows : public ReadModelTest {
 protected:
  // The offset puts 09:15 at 03:45 UTC, which is the time the rows are expected to hold. A test
  // that needs another role, status or provider changes the returned event before applying it.
  chat::TurnAppended turn(int n, std::string content = "Hello") {
    return {.message_id = id(n),
            .role = chat::ChatRole::kUser,
            .content = std::move(content),
            .status = chat::TurnStatus::kCompleted,
            .provider = std::nullopt,
            .model = std::nullopt,
            .error = std::nullopt,
            .created_at = at("2025-03-01T09:15:00+05:30")};
  }
};

TEST_F(ChatRows, ATurnIsOneRowWithQuotedValuesAndItsStreamVersion) {
  ASSERT_APPLIED(chat(id(1), turn(10)));
  // The content ends in a citations block, yet the row is expected to keep the text whole, line
  // breaks and tabs included, and to hold [] in its citations column.
  chat::TurnAppended reply = turn(11, "It says so [1]\n<<<CITATIONS>>>\n1\tx\t\"q\"");
  reply.role = chat::ChatRole::kAssistant;
  reply.status = chat::TurnStatus::kFailed;
  reply.provider = "anthropic";
  reply.model = "claude";
  reply.error = "the reply stopped";
  ASSERT_APPLIED(chat(id(1), reply));
  // Role and status are stored as JSON strings, hence their quotes, while content, provider, model
  // and error are plain text. The last column is the event's place in its matter's stream, counted
  // from 0.
  EXPECT_EQ(rows("SELECT * FROM chat_messages ORDER BY seq"),
            (std::vector<std::string>{
                id_text(10) + "|" + id_text(1) +
                    "|\"user\"|Hello|\"completed\"|NULL|NULL|NULL|[]|2025-03-01T03:45:00+00:00|0",
                id_text(11) + "|" + id_text(1) + "|\"assistant\"|" + reply.content +
                    "|\"failed\"|anthropic|claude|the reply stopped|[]|"
                    "2025-03-01T03:45:00+00:00|1"}));
}

TEST_F(ChatRows, AThreadDeletionEmptiesOnlyItsMatterAndSeqKeepsCounting) {
  ASSERT_APPLIED(chat(id(1), turn(10)));
  ASSERT_APPLIED(chat(id(1), turn(11)));
  ASSERT_APPLIED(chat(id(1), turn(12)));
  ASSERT_APPLIED(chat(id(2), turn(20)));
  ASSERT_APPLIED(chat(id(1), chat::ThreadDeleted{}));
  ASSERT_APPLIED(chat(id(1), turn(13)));
  // The three turns took versions 0 to 2 and the deletion took 3, so the next turn gets 4. A seq
  // counted from the remaining rows would start at 0 again.
  EXPECT_EQ(rows("SELECT id, seq FROM chat_messages WHERE matter_id = '" + id_text(1) + "'"),
            std::vector<std::string>{id_text(13) + "|4"});
  EXPECT_EQ(rows("SELECT id FROM chat_messages WHERE matter_id = '" + id_text(2) + "'"),
            std::vector<std::string>{id_text(20)});

  // A turn whose message id has a row already replaces it, seq included.
  ASSERT_APPLIED(chat(id(1), turn(13, "again")));
  // The repeated turn is the sixth event of this matter's stream, so the row goes from seq 4 to 5
  // along with its new content.
  EXPECT_EQ(rows("SELECT content, seq FROM chat_messages WHERE id = '" + id_text(13) + "'"),
            std::vector<std::string>{"again|5"});
}

class WorkflowRows : public ReadModelTest {
 protected:
  // Needs no WHERE because the test keeps to one workflow, id(3).
  std::string row() { return value("SELECT * FROM workflows"); }
  std::string origin_and_times() {
    return value("SELECT origin_json || ' ' || created_at || ' ' || updated_at FROM workflows");
  }
};

TEST_F(WorkflowRows, EachEventWritesItsColumnsAtItsRecordedTime) {
  // Asked for before the event is applied and expected in the row afterwards. Creation writes this
  // one time into both created_at and updated_at.
  const std::string created = next_recorded();
  ASSERT_APPLIED(workflow(id(3), workflows::Created{"NDA review", "Check the NDA"}));
  EXPECT_EQ(row(), id_text(3) + "|NDA review|Check the NDA|[]|{\"kind\":\"authored\"}|" + created +
                       "|" + created);

  // The quote inside the hash has to come out escaped in the stored JSON.
  const workflows::Shipped shipped{"2025.1", "sha256:ab\"c"};
  std::string recorded = next_recorded();
  ASSERT_APPLIED(workflow(id(3), workflows::OriginRecorded{shipped}));
  // Recording an origin moves updated_at to the event's time and leaves created_at alone.
  EXPECT_EQ(origin_and_times(), R"({"kind":"shipped","catalogVersion":"2025.1","contentHash":)"
                                R"("sha256:ab\"c"} )" +
                                    created + " " + recorded);

  // Every change of name, body or columns sets the origin back to authored.
  const std::string authored = R"({"kind":"authored"})";
  recorded = next_recorded();
  ASSERT_APPLIED(workflow(id(3), workflows::Renamed{"Renamed"}));
  EXPECT_EQ(origin_and_times(), authored + " " + created + " " + recorded);

  // The rename has just reset the origin, so it is made shipped again; otherwise the reset by the
  // next edit would not show.
  ASSERT_APPLIED(workflow(id(3), workflows::OriginRecorded{shipped}));
  recorded = next_recorded();
  ASSERT_APPLIED(workflow(id(3), workflows::BodyEdited{"New body"}));
  EXPECT_EQ(origin_and_times(), authored + " " + created + " " + recorded);

  ASSERT_APPLIED(workflow(id(3), workflows::OriginRecorded{shipped}));
  recorded = next_recorded();
  ASSERT_APPLIED(workflow(
      id(3), workflows::ColumnsSet{{TabularColumn{id(7), "Term", "How long?", ColumnFormat::kDate},
                                    TabularColumn{id(8), "Q\"x", "p", ColumnFormat::kYesNo}}}));
  // Comparing the whole row also shows that the earlier name and body survive. The columns are one
  // JSON array in the order given, with the quote in the second name escaped and the format
  // written as yesNo.
  EXPECT_EQ(row(), id_text(3) + "|Renamed|New body|[{\"id\":\"" + id_text(7) +
                       "\",\"name\":\"Term\",\"prompt\":\"How long?\",\"format\":\"date\"},"
                       "{\"id\":\"" +
                       id_text(8) +
                       "\",\"name\":\"Q\\\"x\",\"prompt\":\"p\",\"format\":\"yesNo\"}]|" +
                       authored + "|" + created + "|" + recorded);

  // A recorded origin after the columns keeps them.
  ASSERT_APPLIED(workflow(id(3), workflows::OriginRecorded{workflows::Authored{}}));
  ASSERT_APPLIED(workflow(id(3), workflows::ColumnsSet{{}}));
  // An empty list is stored as an empty array, not as NULL.
  EXPECT_EQ(value("SELECT columns_json FROM workflows"), "[]");

  ASSERT_APPLIED(workflow(id(3), workflows::Deleted{}));
  EXPECT_TRUE(rows("SELECT * FROM workflows").empty());
  // A rename of a workflow without a row changes nothing.
  ASSERT_APPLIED(workflow(id(3), workflows::Renamed{"ghost"}));
  EXPECT_TRUE(rows("SELECT * FROM workflows").empty());
}

}  // namespace
}  // namespace pelr::readmodel::testing
