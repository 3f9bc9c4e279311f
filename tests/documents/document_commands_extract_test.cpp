// extract_document against a running application: each committed fixture
// gives its recorded outcome, files that left the folder, the size limit told
// from the size alone, a document detached while its text was read, and what
// an extraction changes for the kept listings beside the other commands.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "document_commands_support.h"
#include "documents/document_commands/extract_command.h"
#include "domain/documents/document_event.h"
#include "domain/stream_ids.h"
#include "pdf_builder.h"
#include "store/read.h"

namespace pelr::documents::testing {
namespace {

class ExtractDocument : public DocumentWorkspace {
 protected:
  // The document's recorded extraction as the page reads it back; null when
  // it has none.
  json::Value extraction_of(const Uuid& document) const {
    auto read = json::parse(ok("get_document", with_id("documentId", document)));
    const json::Value* extraction = read->find("extraction");
    return extraction ? *extraction : json::Value();
  }

  // "text:<paragraphs>", "noTextLayer" or "failed:<reason>", with the page count.
  static std::string summary(const json::Value& extraction) {
    const json::Value& outcome = extraction.get("outcome");
    std::string type = *outcome.get("type").as_string();
    std::string pages = " pages " + std::to_string(*extraction.get("pageCount").as_u64());
    if (type == "text") {
      return "text:" + std::to_string(outcome.get("paragraphs").as_array()->size()) + pages;
    }
    if (type == "failed") return "failed:" + *outcome.get("reason").as_string() + pages;
    return type + pages;
  }

  std::size_t extracted_events(const Uuid& document) const {
    auto rows = store::read_event_rows(*state().event_store, domain::document_stream_id(document),
                                       store::StreamReadRange::all());
    EXPECT_TRUE(rows) << rows.error().message();
    std::size_t count = 0;
    for (const auto& row : *rows) count += row.data.find("\"extracted\"") != std::string::npos;
    return count;
  }
};

TEST_F(ExtractDocument, EachFixtureRecordsItsOutcome) {
  struct Case {
    std::string fixture;
    std::string name;  // in the folder
    std::string outcome;
  };
  const std::vector<Case> cases{
      {"contract.pdf", "contract.pdf", "text:9 pages 3"},
      {"memo.pdf", "memo.pdf", "text:4 pages 1"},
      {"lists.docx", "lists.docx", "text:12 pages 0"},
      {"scan.pdf", "scan.pdf", "noTextLayer pages 1"},
      {"encrypted.pdf", "encrypted.pdf",
       "failed:this PDF is password-protected; Pellarion cannot read its text pages 1"},
      {"lists.docx", "letter.pdf", "failed:this PDF could not be read: no objects found pages 0"},
      {"memo.pdf", "memo.docx",
       "failed:not a readable .docx: the file is not a valid zip archive (Could not find EOCD) "
       "pages 0"},
  };
  for (const Case& c : cases) {
    put_fixture(c.fixture, c.name);
    Uuid document = attach(c.name);
    EXPECT_EQ(ok("extract_document", with_id("documentId", document)), "null") << c.name;
    json::Value extraction = extraction_of(document);
    EXPECT_EQ(summary(extraction), c.outcome) << c.name;
    // What every reader keeps: indexes 0, 1, 2, ... and no empty text.
    if (const json::Value* paragraphs = extraction.get("outcome").find("paragraphs")) {
      std::uint64_t index = 0;
      for (const json::Value& paragraph : *paragraphs->as_array()) {
        EXPECT_EQ(paragraph.get("index").as_u64(), index++) << c.name;
        EXPECT_FALSE(paragraph.get("text").as_string()->empty()) << c.name;
      }
    }
  }
}

// Whatever a file attached as a PDF holds, the reader's refusal is recorded
// with no pages and the command succeeds. The reader's own description after
// the colon is its business.
TEST_F(ExtractDocument, NotAPdfUnderAPdfName) {
  const std::string memo = fixture("memo.pdf");
  struct Case {
    std::string name;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{
           {"empty.pdf", ""},
           {"words.pdf", "a letter, not a PDF\n"},
           {"header-only.pdf", "%PDF-1.7\n"},
           {"zeros.pdf", std::string(1000, '\0')},
           {"truncated.pdf", memo.substr(0, memo.size() / 2)},
       }) {
    put(c.name, c.bytes);
    Uuid document = attach(c.name);
    EXPECT_EQ(ok("extract_document", with_id("documentId", document)), "null") << c.name;
    json::Value extraction = extraction_of(document);
    EXPECT_EQ(extraction.get("pageCount").as_u64(), 0u) << c.name;
    EXPECT_EQ(*extraction.get("outcome").get("type").as_string(), "failed") << c.name;
    EXPECT_TRUE(extraction.get("outcome").get("reason").as_string()->starts_with(
        "this PDF could not be read: "))
        << c.name << ": " << summary(extraction);
  }
}

TEST_F(ExtractDocument, RunningLinesOnlyForPdfText) {
  put_fixture("contract.pdf");
  put_fixture("lists.docx");
  Uuid pdf = attach("contract.pdf");
  Uuid docx = attach("lists.docx");
  ok("extract_document", with_id("documentId", pdf));
  ok("extract_document", with_id("documentId", docx));
  EXPECT_NE(extraction_of(pdf).get("outcome").find("runningHeader"), nullptr);
  EXPECT_EQ(extraction_of(docx).get("outcome").find("runningHeader"), nullptr);
  EXPECT_EQ(extraction_of(docx).get("outcome").find("runningFooter"), nullptr);
}

TEST_F(ExtractDocument, FileNoLongerInTheFolder) {
  put_fixture("memo.pdf");
  put_fixture("lists.docx");
  Uuid memo = attach("memo.pdf");
  Uuid lists = attach("lists.docx");
  ok("extract_document", with_id("documentId", memo));
  json::Value before = extraction_of(memo);

  fs::remove(folder() / "memo.pdf");
  EXPECT_EQ(error("extract_document", with_id("documentId", memo)),
            "the file is no longer in the folder");
  EXPECT_EQ(extraction_of(memo), before) << "the stored extraction stays";

  // A folder without the file, then one with another file under the name.
  fs::create_directories(other_folder());
  trust(matter(), other_folder());
  EXPECT_EQ(error("extract_document", with_id("documentId", lists)),
            "the file is no longer in the folder");
  put("lists.docx", fixture("memo.pdf"), other_folder());
  ok("extract_document", with_id("documentId", lists));
  EXPECT_EQ(summary(extraction_of(lists)),
            "failed:not a readable .docx: the file is not a valid zip archive (Could not find "
            "EOCD) pages 0")
      << "read by name from the folder the matter trusts now";

  // A name that became a folder, and a folder that is gone.
  fs::remove(other_folder() / "lists.docx");
  fs::create_directories(other_folder() / "lists.docx");
  EXPECT_EQ(error("extract_document", with_id("documentId", lists)),
            "the file is no longer in the folder");
  fs::remove_all(other_folder());
  EXPECT_EQ(error("extract_document", with_id("documentId", lists)),
            "the file is no longer in the folder");
  EXPECT_EQ(extracted_events(memo), 1u);
  EXPECT_EQ(extracted_events(lists), 1u);
}

TEST_F(ExtractDocument, DocumentsThatAreNotAttached) {
  put_fixture("memo.pdf");
  Uuid detached = attach("memo.pdf");
  ok("detach_document", with_id("documentId", detached));
  Uuid never = Uuid::new_v4();
  EXPECT_EQ(error("extract_document", with_id("documentId", detached)),
            "document not found: " + detached.to_string());
  EXPECT_EQ(error("extract_document", with_id("documentId", never)),
            "document not found: " + never.to_string());
  EXPECT_TRUE(error("extract_document", R"({"documentId":"not-an-id"})")
                  .starts_with("invalid args `documentId` for command `extract_document`: UUID "
                               "parsing failed: "));
}

// The size is known before anything is read: a file over the limit is
// recorded as too large without being read, one at the limit is parsed.
TEST_F(ExtractDocument, SizeLimit) {
  struct Case {
    std::uint64_t size;
    std::string outcome;
  };
  for (const Case& c : std::vector<Case>{
           {67'108'864,
            "failed:not a readable .docx: the file is not a valid zip archive (Could not find "
            "EOCD) pages 0"},
           {67'108'865, "failed:too large to process (65 MB); the limit is 64 MB pages 0"},
           {100'000'000, "failed:too large to process (96 MB); the limit is 64 MB pages 0"},
           {std::uint64_t{1} << 40,
            "failed:too large to process (1048576 MB); the limit is 64 MB pages 0"},
       }) {
    std::string name = "hole-" + std::to_string(c.size) + ".docx";
    put_sparse(name, c.size);
    Uuid document = attach(name);
    EXPECT_EQ(ok("extract_document", with_id("documentId", document)), "null");
    EXPECT_EQ(summary(extraction_of(document)), c.outcome) << c.size;
  }
}

TEST_F(ExtractDocument, EveryRunRecordsAndTheLastIsCurrent) {
  put_fixture("memo.pdf");
  Uuid document = attach("memo.pdf");
  ok("extract_document", with_id("documentId", document));
  json::Value first = extraction_of(document);
  put_fixture("scan.pdf", "memo.pdf");
  ok("extract_document", with_id("documentId", document));
  json::Value second = extraction_of(document);
  EXPECT_EQ(summary(second), "noTextLayer pages 1");
  EXPECT_NE(first.get("extractedAt"), second.get("extractedAt"));
  EXPECT_EQ(extracted_events(document), 2u);
}

// Nothing is locked: runs of one document at the same time all record, one
// after another, and the document shows one of them.
TEST_F(ExtractDocument, RunsAtTheSameTimeAllRecord) {
  put_fixture("contract.pdf");
  Uuid document = attach("contract.pdf");
  std::vector<std::thread> runs;
  for (int i = 0; i < 4; ++i) {
    runs.emplace_back(
        [&] { EXPECT_EQ(ok("extract_document", with_id("documentId", document)), "null"); });
  }
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(extracted_events(document), 4u);
  EXPECT_EQ(summary(extraction_of(document)), "text:9 pages 3");
}

// Every change goes through the command actor: once it is gone, each command
// that asks it answers with the delivery error and nothing is recorded; the
// read queries still answer.
TEST_F(ExtractDocument, CommandActorGone) {
  put_fixture("memo.pdf");
  put_fixture("lists.docx");
  Uuid document = attach("memo.pdf");
  state().commands.terminate();
  state().commands.ended().wait();

  const std::string gone = "actor is dead \u2014 cannot send message";
  EXPECT_EQ(error("extract_document", with_id("documentId", document)), gone);
  EXPECT_EQ(error("detach_document", with_id("documentId", document)), gone);
  EXPECT_EQ(error("attach_document",
                  "{\"matterId\":\"" + matter().to_string() + "\",\"sourcePath\":\"lists.docx\"}"),
            gone);
  EXPECT_EQ(extraction_of(document), json::Value());
  EXPECT_EQ(listed("sourcePath"), (std::vector<std::string>{"memo.pdf"}));
  EXPECT_EQ(extracted_events(document), 0u);
}

TEST_F(ExtractDocument, ClosedMatterIsExtractedLikeAnyOther) {
  put_fixture("memo.pdf");
  Uuid document = attach("memo.pdf");
  ASSERT_TRUE(actors::ask_command(state().commands, actors::CloseMatter{.matter_id = matter()}));
  EXPECT_EQ(ok("extract_document", with_id("documentId", document)), "null");
  EXPECT_EQ(summary(extraction_of(document)), "text:4 pages 1");
}

// Runs `on_read` the first time the time is read, then reads as kStart.
class HookClock final : public base::Clock {
 public:
  explicit HookClock(std::function<void()> on_read) : on_read_(std::move(on_read)) {}
  SteadyTime steady_now() const override { return base::real_clock().steady_now(); }
  SystemTime system_now() const override {
    if (on_read_) std::exchange(on_read_, nullptr)();
    return kStart;
  }
  void sleep_until(SteadyTime deadline) override { base::real_clock().sleep_until(deadline); }
  bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                  SteadyTime deadline, const std::function<bool()>& ready) override {
    return base::real_clock().wait_until(cv, lock, deadline, ready);
  }

 private:
  mutable std::function<void()> on_read_;
};

TEST_F(ExtractDocument, DetachedWhileItsTextWasRead) {
  put_fixture("memo.pdf");
  Uuid document = attach("memo.pdf");
  // extractedAt is taken once the file has been read: detach right then.
  HookClock clock([&] {
    EXPECT_TRUE(
        actors::ask_command(state().commands, actors::DetachDocument{.document_id = document}));
  });
  base::TaskPool blocking;
  Result<void> done =
      extract_document(state().read_pool, *state().extraction_recorder, blocking, document, clock);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "document was detached; a removed document is not extracted");
  EXPECT_EQ(extracted_events(document), 0u);
}

// A reading that passes its time bound is recorded as failed with the
// bound's reason, and while it goes on the other commands answer as before,
// another extraction included.
TEST_F(ExtractDocument, AReadingPastItsTimeIsRecordedAsFailedAndOthersGoOn) {
  put("drawing.pdf", nested_forms_pdf(4, 100));  // 10^8 drawing operations
  put_fixture("memo.pdf");
  Uuid drawing = attach("drawing.pdf");
  Uuid memo = attach("memo.pdf");
  const pdf::ReadingLimits limits{.time = std::chrono::seconds(1)};
  base::TaskPool blocking;
  std::atomic<bool> read{false};
  std::jthread reading([&] {
    EXPECT_TRUE(extract_document(state().read_pool, *state().extraction_recorder, blocking, drawing,
                                 clock_, limits));
    read = true;
  });
  // Until the parsing task has started.
  while (!read && (blocking.workers() == 0 || blocking.idle_workers() != 0)) {
    std::this_thread::yield();
  }

  EXPECT_EQ(listed("sourcePath"), (std::vector<std::string>{"drawing.pdf", "memo.pdf"}));
  EXPECT_EQ(ok("extract_document", with_id("documentId", memo)), "null");
  EXPECT_EQ(summary(extraction_of(memo)), "text:4 pages 1");
  EXPECT_TRUE(extraction_of(drawing).is_null()) << "the reading ended before the others answered";

  reading.join();
  EXPECT_EQ(summary(extraction_of(drawing)),
            "failed:this PDF takes too long to read; the limit is 1 second pages 1");
}

// extractedAt lies after the file was read and before the record reached the
// actor, whose own stamp is later.
TEST_F(ExtractDocument, ExtractedAtPrecedesTheEventsOwnTime) {
  put_fixture("memo.pdf");
  Uuid document = attach("memo.pdf");
  HookClock clock({});
  base::TaskPool blocking;
  ASSERT_TRUE(
      extract_document(state().read_pool, *state().extraction_recorder, blocking, document, clock));
  auto events = store::read_stream<domain::documents::DocumentEventCodec>(
      *state().event_store, domain::document_stream_id(document), store::StreamReadRange::all());
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 2u);
  const auto& extracted = std::get<domain::documents::Extracted>(events->back().data);
  EXPECT_EQ(extracted.extraction.extracted_at, UtcTime::from_system(kStart));
  EXPECT_LT(extracted.extraction.extracted_at, extracted.extracted_at);
}

// What each command changes, as the read cache sees it through the running
// application's pool: an extraction changes its own matter's documents only,
// so the roster and another matter's list stay kept; an attach also changes
// which documents exist (the roster's counts); closing a matter only the roster.
TEST_F(ExtractDocument, EachCommandChangesOnlyWhatTheKeptListingsReadFrom) {
  put_fixture("memo.pdf");
  put_fixture("lists.docx");
  fs::create_directories(other_folder());
  put("other.pdf", documents::testing::fixture("memo.pdf"), other_folder());
  const Uuid other = create_matter();
  trust(other, other_folder());
  const Uuid memo = attach("memo.pdf");
  ok("attach_document",
     "{\"matterId\":\"" + other.to_string() + "\",\"sourcePath\":\"other.pdf\"}");

  const base::sqlite::ChangeLog& log = state().read_pool.changes();
  struct Changed {
    bool matters, membership, own_documents, other_documents;
  };
  auto changes_of = [&](const std::function<void()>& command) {
    const std::uint64_t before = state().read_pool.commits();
    command();
    return Changed{log.last_change("matters") > before,
                   log.last_membership_change("documents") > before,
                   log.last_change("documents", matter().to_string()) > before,
                   log.last_change("documents", other.to_string()) > before};
  };
  struct Case {
    std::string what;
    std::function<void()> command;
    Changed expected;
  };
  for (const Case& c : std::vector<Case>{
           {"an extraction",
            [&] { ok("extract_document", with_id("documentId", memo)); },
            {false, false, true, false}},
           {"an attach", [&] { attach("lists.docx"); }, {false, true, true, false}},
           {"closing a matter",
            [&] {
              auto closed =
                  actors::ask_command(state().commands, actors::CloseMatter{.matter_id = matter()});
              EXPECT_TRUE(closed) << closed.error().message();
            },
            {true, false, false, false}},
       }) {
    const Changed changed = changes_of(c.command);
    EXPECT_EQ(changed.matters, c.expected.matters) << c.what;
    EXPECT_EQ(changed.membership, c.expected.membership) << c.what;
    EXPECT_EQ(changed.own_documents, c.expected.own_documents) << c.what;
    EXPECT_EQ(changed.other_documents, c.expected.other_documents) << c.what;
  }
}

}  // namespace
}  // namespace pelr::documents::testing
