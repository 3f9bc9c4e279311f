// Deleting a matter with its children, and the orphan sweep that finishes a
// deletion whose children outlived it.

#include "command_test_support.h"
#include "domain/documents/document_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "domain/tabular/table_event.h"
#include "readmodel/chat_queries.h"
#include "readmodel/document_queries.h"
#include "readmodel/draft_queries.h"
#include "readmodel/matter_queries.h"
#include "readmodel/orphan_queries.h"
#include "readmodel/table_queries.h"

namespace pelr::actors::testing {
namespace {

namespace chat = domain::chat;
namespace documents = domain::documents;
namespace drafting = domain::drafting;
namespace matters = domain::matters;
namespace tabular = domain::tabular;

// A matter with two documents, a draft, a table and a chat turn.
struct Family {
  Uuid matter;
  std::vector<Uuid> documents;  // in the order the cascade detaches them
  Uuid draft;
  Uuid table;
};

class MatterDeletion : public CommandWorkspace {
 protected:
  Uuid attach(const Uuid& matter, std::string path) {
    auto id = send(AttachDocument{.matter_id = matter,
                                  .source_path = path,
                                  .title = path,
                                  .kind = documents::DocumentKind::kPdf,
                                  .size_bytes = 10});
    EXPECT_TRUE(id) << id.error().message();
    return id.value_or(Uuid());
  }

  Family family() {
    Family made;
    made.matter = create_matter();
    attach(made.matter, "a.pdf");
    clock_.advance(1s);  // attachment order is then the order of the rows too
    attach(made.matter, "b.pdf");
    auto attached = readmodel::list_documents_by_matter(*pool_, made.matter);
    for (const auto& document : *attached) made.documents.push_back(document.id);
    made.draft = send(CreateDraft{made.matter, "Memo"})->id;
    made.table = send(CreateTable{made.matter, "Leases"})->id;
    EXPECT_TRUE(send(AppendChatTurn{made.matter, chat_turn(chat::ChatRole::kUser, "hello")}));
    return made;
  }

  // No read row of the matter or of any of its children is left.
  void expect_no_rows(const Uuid& matter) {
    EXPECT_EQ(*readmodel::find_matter(*pool_, matter), std::nullopt);
    EXPECT_TRUE(readmodel::list_documents_by_matter(*pool_, matter)->empty());
    EXPECT_TRUE(readmodel::list_draft_ids_by_matter(*pool_, matter)->empty());
    EXPECT_TRUE(readmodel::list_tables_by_matter(*pool_, matter)->empty());
    EXPECT_TRUE(readmodel::list_chat_messages(*pool_, matter)->empty());
  }

  void expect_no_orphans() {
    EXPECT_TRUE(readmodel::list_orphan_documents(*pool_)->empty());
    EXPECT_TRUE(readmodel::list_orphan_drafts(*pool_)->empty());
    EXPECT_TRUE(readmodel::list_orphan_tables(*pool_)->empty());
    EXPECT_TRUE(readmodel::list_orphan_chat_matters(*pool_)->empty());
  }

  // The stream and first event name of every append from now on, in order.
  struct Appends {
    base::Broadcast<store::CommittedBatch>::Receiver receiver;
    std::vector<std::string> take(std::size_t count) {
      std::vector<std::string> taken;
      for (std::size_t i = 0; i < count; ++i) {
        auto receipt = receiver.receive();
        taken.push_back(receipt.value ? receipt.value->stream_id : "<none>");
      }
      return taken;
    }
  };
  Appends watch_appends() { return {store_->subscribe_committed_batches()}; }

  Result<std::uint64_t> sweep() { return send(SweepOrphans{}); }
};

TEST_F(MatterDeletion, CascadeRemovesEveryChildInOrderAndSharesOneDeletionTime) {
  Family made = family();
  SteppingClock stepping;
  CommandActor deleter = spawn_command_actor(store_, *pool_, stepping);
  Appends appends = watch_appends();

  ASSERT_TRUE(ask_command(deleter, DeleteMatter{made.matter}));

  EXPECT_EQ(appends.take(6),
            (std::vector<std::string>{
                domain::document_stream_id(made.documents[0]),
                domain::document_stream_id(made.documents[1]), domain::draft_stream_id(made.draft),
                domain::table_stream_id(made.table), domain::chat_stream_id(made.matter),
                domain::matter_stream_id(made.matter)}));
  auto detached = [&](const Uuid& id) {
    return std::get<documents::Detached>(
               events<documents::DocumentEventCodec>(domain::document_stream_id(id)).back().data)
        .detached_at;
  };
  UtcTime deleted_at =
      std::get<matters::Deleted>(
          events<matters::MatterEventCodec>(domain::matter_stream_id(made.matter)).back().data)
          .deleted_at;
  EXPECT_EQ(std::get<drafting::Deleted>(
                events<drafting::DraftEventCodec>(domain::draft_stream_id(made.draft)).back().data)
                .deleted_at,
            deleted_at);
  EXPECT_EQ(std::get<tabular::Deleted>(
                events<tabular::TableEventCodec>(domain::table_stream_id(made.table)).back().data)
                .deleted_at,
            deleted_at);
  EXPECT_EQ(std::get<chat::ThreadDeleted>(
                events<chat::ChatEventCodec>(domain::chat_stream_id(made.matter)).back().data)
                .deleted_at,
            deleted_at);
  // Each detach takes its own time, after the deletion time was taken.
  EXPECT_GT(detached(made.documents[0]), deleted_at);
  EXPECT_GT(detached(made.documents[1]), detached(made.documents[0]));

  expect_no_rows(made.matter);
  expect_no_orphans();
  deleter.terminate();
  deleter.ended().wait();
}

TEST_F(MatterDeletion, AMatterWithoutChildrenAMissingMatterAndASecondDeletion) {
  Uuid lone = create_matter();
  ASSERT_TRUE(send(DeleteMatter{lone}));
  EXPECT_EQ(events<chat::ChatEventCodec>(domain::chat_stream_id(lone)).size(), 1u);
  EXPECT_EQ(events<matters::MatterEventCodec>(domain::matter_stream_id(lone)).size(), 2u);
  expect_no_rows(lone);

  // Deleting it again finds no child, closes the thread again, appends no
  // matter event and succeeds.
  ASSERT_TRUE(send(DeleteMatter{lone}));
  EXPECT_EQ(events<chat::ChatEventCodec>(domain::chat_stream_id(lone)).size(), 2u);
  EXPECT_EQ(events<matters::MatterEventCodec>(domain::matter_stream_id(lone)).size(), 2u);

  // A matter that never existed: only its chat stream is written.
  Uuid never = Uuid::new_v4();
  ASSERT_TRUE(send(DeleteMatter{never}));
  EXPECT_EQ(events<chat::ChatEventCodec>(domain::chat_stream_id(never)).size(), 1u);
  EXPECT_TRUE(events<matters::MatterEventCodec>(domain::matter_stream_id(never)).empty());
}

TEST_F(MatterDeletion, AFailingStepEndsTheCascadeAndKeepsTheStepsBeforeIt) {
  Family made = family();
  // The second document's stream is detached behind the actor's back; its row stays.
  append_directly<documents::DocumentEventCodec>(domain::document_stream_id(made.documents[1]),
                                                 documents::Detached{made.documents[1], now()});
  std::size_t before = event_count();

  EXPECT_EQ(outcome(send(DeleteMatter{made.matter})), "document is not attached");
  EXPECT_EQ(event_count(), before + 1);  // the first detach only
  EXPECT_EQ(
      events<documents::DocumentEventCodec>(domain::document_stream_id(made.documents[0])).size(),
      2u);
  EXPECT_TRUE(*readmodel::find_matter(*pool_, made.matter));
  EXPECT_TRUE(*readmodel::find_draft(*pool_, made.draft));
  EXPECT_EQ(events<matters::MatterEventCodec>(domain::matter_stream_id(made.matter)).size(), 1u);
}

TEST_F(MatterDeletion, SweepFinishesADeletionWhoseChildrenOutlivedTheMatter) {
  Family made = family();
  // The matter's deletion was recorded, but the cascade never reached its
  // children: the launch's rebuild removes the matter row and keeps theirs.
  append_directly<matters::MatterEventCodec>(domain::matter_stream_id(made.matter),
                                             matters::Deleted{now()});
  ASSERT_TRUE(rebuild());
  EXPECT_EQ(readmodel::list_orphan_documents(*pool_)->size(), 2u);

  Result<std::uint64_t> removed = sweep();
  ASSERT_TRUE(removed) << removed.error().message();
  EXPECT_EQ(*removed, 5u);  // two documents, the draft, the table, the thread
  expect_no_rows(made.matter);
  expect_no_orphans();
  EXPECT_EQ(events<chat::ChatEventCodec>(domain::chat_stream_id(made.matter)).size(), 2u);

  // Nothing is left for a second sweep.
  EXPECT_EQ(*sweep(), 0u);
}

TEST_F(MatterDeletion, SweepFindsAChildTheCascadeMissedBecauseItsRowWasMissing) {
  Uuid matter = create_matter();
  read_model_sql(
      "CREATE TRIGGER refuse BEFORE INSERT ON documents BEGIN SELECT RAISE(ABORT, 'full'); END");
  Uuid document = attach(matter, "late.pdf");  // appended, its row refused (logged)
  read_model_sql("DROP TRIGGER refuse");
  ASSERT_TRUE(send(DeleteMatter{matter}));
  EXPECT_EQ(events<documents::DocumentEventCodec>(domain::document_stream_id(document)).size(), 1u);

  ASSERT_TRUE(rebuild());  // the row comes back, now an orphan
  ASSERT_EQ(readmodel::list_orphan_documents(*pool_)->size(), 1u);
  EXPECT_EQ(*sweep(), 1u);
  EXPECT_EQ(events<documents::DocumentEventCodec>(domain::document_stream_id(document)).size(), 2u);
  expect_no_orphans();
}

TEST_F(MatterDeletion, SweepLeavesChildrenOfMattersThatAreNotDeleted) {
  // No orphan at all: 0, and no matter stream is read (this one would not decode).
  Uuid broken = create_matter();
  event_sql("UPDATE pellarion_events SET data = 'not json' WHERE stream_id = '" +
            domain::matter_stream_id(broken) + "'");
  EXPECT_EQ(*sweep(), 0u);

  // A document whose matter has no row, but whose matter stream holds no deletion.
  Uuid nowhere = Uuid::new_v4();
  Uuid document = attach(nowhere, "x.pdf");
  EXPECT_EQ(*sweep(), 0u);
  EXPECT_TRUE(*readmodel::find_document(*pool_, document));

  // Reading the matter's stream fails the sweep with the store's error.
  Uuid draft = send(CreateDraft{broken, "Memo"})->id;
  read_model_sql("DELETE FROM matters");
  Result<std::uint64_t> failed = sweep();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("failed to deserialize JSON for field 'data'"))
      << failed.error().message();
  EXPECT_TRUE(*readmodel::find_draft(*pool_, draft));
}

TEST_F(MatterDeletion, SweepCountsChildrenAlreadyRemovedAndStopsAtAFailure) {
  Family made = family();
  append_directly<matters::MatterEventCodec>(domain::matter_stream_id(made.matter),
                                             matters::Deleted{now()});
  read_model_sql("DELETE FROM matters");
  // The draft and table streams are already deleted, their rows still there:
  // counted, though nothing is appended for them.
  append_directly<drafting::DraftEventCodec>(domain::draft_stream_id(made.draft),
                                             drafting::Deleted{now()});
  append_directly<tabular::TableEventCodec>(domain::table_stream_id(made.table),
                                            tabular::Deleted{now()});
  std::size_t draft_events =
      events<drafting::DraftEventCodec>(domain::draft_stream_id(made.draft)).size();

  // The second document's stream is already detached: the sweep stops there,
  // after removing the first.
  append_directly<documents::DocumentEventCodec>(domain::document_stream_id(made.documents[1]),
                                                 documents::Detached{made.documents[1], now()});
  EXPECT_EQ(outcome(sweep()), "document is not attached");
  EXPECT_EQ(readmodel::list_documents_by_matter(*pool_, made.matter)->size(), 1u);

  // Without the broken row the sweep goes through.
  read_model_sql("DELETE FROM documents");
  EXPECT_EQ(*sweep(), 3u);  // the draft, the table, the thread
  EXPECT_EQ(events<drafting::DraftEventCodec>(domain::draft_stream_id(made.draft)).size(),
            draft_events);
}

}  // namespace
}  // namespace pelr::actors::testing
