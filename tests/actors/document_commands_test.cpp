// Document requests through the command actor: attaching with the duplicate
// test, detaching, recording extractions, and the `documents` rows.

#include <thread>

#include "actors/extraction_recorder.h"
#include "command_test_support.h"
#include "domain/documents/document_event.h"
#include "domain/stream_ids.h"
#include "readmodel/document_queries.h"

namespace pelr::actors::testing {
namespace {

namespace documents = domain::documents;

// Drives attach, detach and extraction requests through the command actor, then checks both sides
// of each: the events in the document's stream and the row in the read model. The duplicate test
// relies on the rows, so a path is taken only while a row holds it. Batches answer per document
// but share one write, so a failed write undoes every accepted item. Tests force failures with SQL
// triggers, on the event database to stop appends or on the read model to stop row updates. Time
// comes from the manual clock, which lets stamps be compared exactly with now().
documents::Extraction text_extraction(std::string text) {
  return {.page_count = 1,
          .outcome = documents::TextOutcome{.paragraphs = {{.page = 1,
                                                            .index = 0,
                                                            .clause_number = std::nullopt,
                                                            .text = std::move(text)}},
                                            .running_header = std::nullopt,
                                            .running_footer = std::nullopt},
          .extracted_at = UtcTime::from_system(kStart - 1h)};
}

class DocumentCommands : public CommandWorkspace {
 protected:
  // Title, kind and size are fixed, so matter and path are the only inputs that differ between
  // calls. The kind stays kDocx even where a test passes a .pdf path.
  Result<Uuid> attach(const Uuid& matter, std::string path) {
    return send(AttachDocument{.matter_id = matter,
                               .source_path = std::move(path),
                               .title = "Lease",
                               .kind = documents::DocumentKind::kDocx,
                               .size_bytes = 2048});
  }

  std::vector<store::StoredEvent<documents::DocumentEvent>> document_events(const Uuid& id) {
    return events<documents::DocumentEventCodec>(domain::document_stream_id(id));
  }

  // Gives nullopt both when there is no such row and when the query itself fails.
  std::optional<readmodel::Document> row(const Uuid& id) {
    return readmodel::find_document(*pool_, id).value_or(std::nullopt);
  }

  // A random id with no matter created behind it; the attach requests here succeed without one.
  Uuid matter_ = Uuid::new_v4();
};

TEST_F(DocumentCommands, AttachAppendsAttachedAndInsertsTheRow) {
  Result<Uuid> id = attach(matter_, "leases/Lease 1.docx");
  ASSERT_TRUE(id) << id.error().message();
  auto stored = document_events(*id);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "document");
  // The stamp can be compared for equality because the manual clock stands still until a test
  // advances it.
  EXPECT_EQ(stored[0].data, documents::DocumentEvent(documents::Attached{
                                .document_id = *id,
                                .matter_id = matter_,
                                .title = "Lease",
                                .kind = documents::DocumentKind::kDocx,
                                .source_path = "leases/Lease 1.docx",
                                .size_bytes = 2048,
                                .attached_at = now(),
                            }));
  auto document = row(*id);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->matter_id, matter_);
  EXPECT_EQ(document->source_path, "leases/Lease 1.docx");
  EXPECT_EQ(document->extraction, std::nullopt);
}

TEST_F(DocumentCommands, TheSamePathTwiceInOneMatterIsRefused) {
  Uuid first = *attach(matter_, "a/Lease.pdf");
  std::size_t before = event_count();
  EXPECT_EQ(outcome(attach(matter_, "a/Lease.pdf")),
            "a/Lease.pdf is already attached to this matter");
  // An unchanged count over the whole log shows that the refusal wrote to no stream, neither the
  // first document's nor a new one.
  EXPECT_EQ(event_count(), before);
  EXPECT_TRUE(row(first));

  // Another matter, another letter case, another separator: different paths.
  for (auto [matter, path] : std::vector<std::pair<Uuid, std::string>>{
           {Uuid::new_v4(), "a/Lease.pdf"}, {matter_, "a/lease.pdf"}, {matter_, "a\\Lease.pdf"}}) {
    EXPECT_TRUE(attach(matter, path)) << path;
  }
  // The three are the first attachment, the lower-case path and the backslash path. The one
  // attached under the other matter isn't listed here.
  EXPECT_EQ(readmodel::list_documents_by_matter(*pool_, matter_)->size(), 3u);
}

// Attaching a batch gives each document what attaching it alone gives, in
// order: the same event and row, the same refusals, also for a path that an
// earlier document of the same batch takes.
TEST_F(DocumentCommands, ABatchAttachesEachDocumentAsAloneInOrder) {
  ASSERT_TRUE(attach(matter_, "Held.pdf"));
  auto request = [&](std::string path) {
    return AttachDocument{.matter_id = matter_,
                          .source_path = std::move(path),
                          .title = "Lease",
                          .kind = documents::DocumentKind::kPdf,
                          .size_bytes = 7};
  };
  // The second item clashes with a row that existed before the batch, the fourth with the first
  // item of the same batch. The reply as a whole still succeeds; refusals sit in the individual
  // results.
  auto replies = send(
      AttachDocuments{{request("A.pdf"), request("Held.pdf"), request("B.pdf"), request("A.pdf")}});
  ASSERT_TRUE(replies) << replies.error().message();
  std::vector<std::string> outcomes;
  for (const Result<Uuid>& reply : *replies) outcomes.push_back(outcome(reply));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"ok", "Held.pdf is already attached to this matter",
                                                "ok", "A.pdf is already attached to this matter"}));

  // Positions 0 and 2 are the accepted items, A.pdf and B.pdf; the refused ones hold no id to
  // dereference.
  for (const Result<Uuid>& reply : {(*replies)[0], (*replies)[2]}) {
    auto stored = document_events(*reply);
    ASSERT_EQ(stored.size(), 1u);
    // Version 0 for both shows that each document begins a stream of its own even though they were
    // written together.
    EXPECT_EQ(stored[0].version, 0u);
    const auto& attached = std::get<documents::Attached>(stored[0].data);
    EXPECT_EQ(attached.document_id, *reply);
    EXPECT_EQ(attached.attached_at, now());
    EXPECT_EQ(attached.source_path, *reply == (*replies)[0] ? "A.pdf" : "B.pdf");
    ASSERT_TRUE(row(*reply));
    EXPECT_EQ(row(*reply)->source_path, attached.source_path);
  }
  // Held.pdf from before the batch, plus A.pdf and B.pdf.
  EXPECT_EQ(readmodel::list_documents_by_matter(*pool_, matter_)->size(), 3u);
}

// A batch whose write fails leaves nothing of any of its documents: no event,
// no row, and each document that passed its checks answers the write's error.
TEST_F(DocumentCommands, ABatchWhoseWriteFailsAttachesNone) {
  // Aborts the insert of an event whose data mentions poison.pdf, so a single item can make the
  // batch's write fail. Other paths, such as Held.pdf below, still go through.
  event_sql(
      "CREATE TRIGGER refuse_poison BEFORE INSERT ON pellarion_events "
      "WHEN NEW.data LIKE '%poison.pdf%' BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
  ASSERT_TRUE(attach(matter_, "Held.pdf"));
  std::size_t before = event_count();
  auto request = [&](std::string path) {
    return AttachDocument{.matter_id = matter_, .source_path = std::move(path)};
  };
  // A.pdf comes before the poisoned item and would be stored if sent alone. It must answer "disk
  // refused" too, since reporting "ok" would promise a document that doesn't exist. Held.pdf fails
  // its check first and keeps its own refusal.
  auto replies =
      send(AttachDocuments{{request("A.pdf"), request("Held.pdf"), request("poison.pdf")}});
  ASSERT_TRUE(replies) << replies.error().message();
  std::vector<std::string> outcomes;
  for (const Result<Uuid>& reply : *replies) outcomes.push_back(outcome(reply));
  EXPECT_EQ(outcomes,
            (std::vector<std::string>{"disk refused", "Held.pdf is already attached to this matter",
                                      "disk refused"}));
  EXPECT_EQ(event_count(), before);
  EXPECT_EQ(readmodel::list_documents_by_matter(*pool_, matter_)->size(), 1u);
}

TEST_F(DocumentCommands, DetachRemovesTheRowAndAttachingAgainMintsANewDocument) {
  Uuid first = *attach(matter_, "Lease.pdf");
  ASSERT_TRUE(send(DetachDocument{first}));
  auto stored = document_events(first);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].data, documents::DocumentEvent(documents::Detached{first, now()}));
  EXPECT_FALSE(row(first));

  // A document already detached and an id never attached get the same answer.
  EXPECT_EQ(outcome(send(DetachDocument{first})), "document is not attached");
  EXPECT_EQ(outcome(send(DetachDocument{Uuid::new_v4()})), "document is not attached");

  // Detaching removed the row, so the path is free again. The new attachment gets a new id and
  // stream, while the old stream keeps its two events, attached and detached.
  Result<Uuid> second = attach(matter_, "Lease.pdf");
  ASSERT_TRUE(second);
  EXPECT_NE(*second, first);
  EXPECT_EQ(document_events(first).size(), 2u);
  EXPECT_TRUE(row(*second));
}

TEST_F(DocumentCommands, ExtractionsReplaceTheRowsExtractionAndAreRefusedAfterDetach) {
  Uuid id = *attach(matter_, "Lease.pdf");
  // Separates three times that could be confused: attached at 09:15, recorded by the actor at
  // 09:16, and the extraction's own 08:15.
  clock_.advance(1min);
  ASSERT_TRUE(send(RecordExtraction{id, text_extraction("first")}));
  ASSERT_TRUE(send(RecordExtraction{id, text_extraction("second")}));
  auto stored = document_events(id);
  // One attached event and two extractions: the log keeps both, while the row shows just the later
  // one.
  ASSERT_EQ(stored.size(), 3u);
  const auto& extracted = std::get<documents::Extracted>(stored[2].data);
  EXPECT_EQ(extracted.extracted_at, now());                    // the actor's time ...
  EXPECT_EQ(extracted.extraction, text_extraction("second"));  // ... the extraction's own kept
  EXPECT_EQ(row(id)->extraction, text_extraction("second"));

  EXPECT_EQ(outcome(send(RecordExtraction{Uuid::new_v4(), text_extraction("x")})),
            "document is not attached");
  ASSERT_TRUE(send(DetachDocument{id}));
  // Unlike the unknown id above, a detached document still has a stream, and the refusal says that
  // it was removed.
  EXPECT_EQ(outcome(send(RecordExtraction{id, text_extraction("x")})),
            "document was detached; a removed document is not extracted");
  // Attached, two extractions and detached; the refused request added nothing.
  EXPECT_EQ(document_events(id).size(), 4u);
}

// Extractions recorded together: each decided as alone in order (a document
// named twice ends with the later one current, a detached one is refused
// alone), in one write; a write that fails records none of them.
TEST_F(DocumentCommands, ExtractionsRecordedTogether) {
  Uuid a = *attach(matter_, "A.pdf");
  Uuid b = *attach(matter_, "B.pdf");
  Uuid gone = *attach(matter_, "Gone.pdf");
  ASSERT_TRUE(send(DetachDocument{gone}));
  // The detached document sits in the middle to show that its refusal doesn't stop the items after
  // it. `a` appears twice, so its stream ends with three events and its row with "a second".
  auto replies = send(RecordExtractions{{{a, text_extraction("a first")},
                                         {gone, text_extraction("x")},
                                         {b, text_extraction("b")},
                                         {a, text_extraction("a second")}}});
  ASSERT_TRUE(replies) << replies.error().message();
  std::vector<std::string> outcomes;
  for (const Result<void>& reply : *replies) outcomes.push_back(outcome(reply));
  EXPECT_EQ(outcomes,
            (std::vector<std::string>{
                "ok", "document was detached; a removed document is not extracted", "ok", "ok"}));
  ASSERT_EQ(document_events(a).size(), 3u);
  EXPECT_EQ(std::get<documents::Extracted>(document_events(a)[2].data).extraction,
            text_extraction("a second"));
  EXPECT_EQ(row(a)->extraction, text_extraction("a second"));
  EXPECT_EQ(row(b)->extraction, text_extraction("b"));
  EXPECT_EQ(document_events(gone).size(), 2u);

  // Created only now, so the first batch was recorded without it. It matches the extraction's text
  // inside the event data.
  event_sql(
      "CREATE TRIGGER refuse_poison BEFORE INSERT ON pellarion_events "
      "WHEN NEW.data LIKE '%poison%' BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
  std::size_t before = event_count();
  // The harmless item goes first: its insert passes the trigger, yet it must be undone when the
  // second one aborts. The row of `b` therefore still holds "b" and not "b again".
  replies =
      send(RecordExtractions{{{b, text_extraction("b again")}, {a, text_extraction("poison")}}});
  ASSERT_TRUE(replies);
  EXPECT_EQ(outcome((*replies)[0]), "disk refused");
  EXPECT_EQ(outcome((*replies)[1]), "disk refused");
  EXPECT_EQ(event_count(), before);
  EXPECT_EQ(row(b)->extraction, text_extraction("b"));
}

// Callers on many threads at once: each gets its own outcome once its
// extraction is recorded, and every extraction is recorded once.
TEST_F(DocumentCommands, TheRecorderAnswersEachCallerItsOwn) {
  constexpr int kCallers = 24;
  std::vector<Uuid> ids;
  for (int n = 0; n < kCallers; ++n) ids.push_back(*attach(matter_, std::to_string(n) + ".pdf"));
  // One refusal among 23 successes would show up under the wrong index if outcomes were handed to
  // the wrong caller.
  ASSERT_TRUE(send(DetachDocument{ids[5]}));
  ExtractionRecorder recorder(*commands_);
  // Sized before the threads start, so each one writes its own element with no lock and the vector
  // never reallocates under them.
  std::vector<std::string> outcomes(kCallers);
  {
    // The inner scope matters: each jthread joins when the vector is destroyed, so all outcomes
    // are written before the loop below reads them.
    std::vector<std::jthread> callers;
    for (int n = 0; n < kCallers; ++n) {
      // `n` is captured by value because the loop changes it while the threads run; everything
      // else is shared by reference.
      callers.emplace_back([&, n] {
        outcomes[n] = outcome(recorder.record({ids[n], text_extraction(std::to_string(n))}));
      });
    }
  }
  for (int n = 0; n < kCallers; ++n) {
    if (n == 5) {
      EXPECT_EQ(outcomes[n], "document was detached; a removed document is not extracted");
      continue;
    }
    EXPECT_EQ(outcomes[n], "ok") << n;
    EXPECT_EQ(row(ids[n])->extraction, text_extraction(std::to_string(n))) << n;
    // Attached plus exactly one extraction; a third event would mean a caller's extraction was
    // recorded twice.
    EXPECT_EQ(document_events(ids[n]).size(), 2u) << n;
  }
}

TEST_F(DocumentCommands, AMissingRowLetsADuplicateThroughUntilTheRebuild) {
  // Blocks just the read-model insert. Events live in another database, so the attach is still
  // appended and answers with an id, and the missing row is reported through the log.
  read_model_sql(
      "CREATE TRIGGER refuse BEFORE INSERT ON documents BEGIN SELECT RAISE(ABORT, 'disk'); END");
  Result<Uuid> first = attach(matter_, "Lease.pdf");
  ASSERT_TRUE(first);
  expect_failed_row_update(kRowUpdateFailed, "document_id", *first, "disk");

  read_model_sql("DROP TRIGGER refuse");
  EXPECT_TRUE(attach(matter_, "Lease.pdf"));  // not caught: the first has no row
  // The rebuild works from the events, so both attachments of Lease.pdf get rows, and the
  // duplicate test then has something to find.
  ASSERT_TRUE(rebuild());
  EXPECT_EQ(readmodel::list_documents_by_matter(*pool_, matter_)->size(), 2u);
  EXPECT_EQ(outcome(attach(matter_, "Lease.pdf")), "Lease.pdf is already attached to this matter");
}

}  // namespace
}  // namespace pelr::actors::testing
