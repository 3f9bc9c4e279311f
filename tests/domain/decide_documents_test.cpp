// The document decision: every refusal, the order of its checks, and the
// state its events fold into.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/aggregate.h"
#include "domain/decide_test_support.h"
#include "domain/documents/document_decisions.h"
#include "domain/stream_ids.h"

namespace pelr::domain::documents {
namespace {

using testing::at;
using testing::id;
using Events = std::vector<DocumentEvent>;

// Differs from kNow, so an event that took the wrong one of the two times would not compare equal.
const UtcTime kAttached = at("2025-02-01T09:00:00Z");
const UtcTime kNow = at("2025-02-03T10:00:00.5Z");
const std::string kNotAttached = "document is not attached";
const std::string kAlreadyAttached = "document already attached";
const std::string kReattach = "document was detached; re-attaching the file mints a new document";
const std::string kRemoved = "document was detached; a removed document is not extracted";

// Carries kAttached as its own time, while the events around it carry kNow; the two must not be
// swapped or merged.
Extraction extraction(std::string text) {
  return {3,
          TextOutcome{{Paragraph{1, 0, std::nullopt, std::move(text)}}, std::nullopt, std::nullopt},
          kAttached};
}
// A failed read is still an Extraction value, so it is recorded like a successful one and not
// refused.
const Extraction kFailed{0, FailedOutcome{"the file could not be read"}, kAttached};

const Attached kAttachedEvent{id(5), id(1),    "Lease.pdf", DocumentKind::kPdf, "leases/Lease.pdf",
                              52341, kAttached};
// Repeats kAttachedEvent field by field, because an accepted attach copies the command into its
// event. Change both together.
const AttachDocument kAttach{id(5), id(1),    "Lease.pdf", DocumentKind::kPdf, "leases/Lease.pdf",
                             52341, kAttached};
// The past events from which the states are folded. Each non-empty history starts with the attach
// event, since an extraction applied without it leaves the aggregate empty.
const Events kNone{};
const Events kLive{kAttachedEvent};
const Events kExtracted{kAttachedEvent, Extracted{id(5), extraction("First."), kNow}};
const Events kDetached{kAttachedEvent, Detached{id(5), kNow}};
const Events kDetachedAfterExtraction{kAttachedEvent, Extracted{id(5), extraction("x"), kNow},
                                      Detached{id(5), kNow}};

using Case = testing::DecisionCase<DocumentAggregate, DocumentCommand>;

// A row gives a name, past events, a command, the expected events and the expected refusal text.
// An empty text stands for acceptance.
void run(const std::vector<Case>& cases) {
  testing::expect_decisions(cases,
                            [](const DocumentAggregate& state, const DocumentCommand& command) {
                              return decide_document_command(state, command);
                            });
}

TEST(DocumentDecision, EveryCommandInEveryState) {
  const DetachDocument detach{kNow};
  const RecordExtraction record{extraction("Second."), kNow};
  const Extracted extracted{id(5), extraction("Second."), kNow};
  // A detached document differs from an empty stream: attaching or recording gets a refusal of its
  // own, while detaching again gets the same "not attached" as a stream that never began. An
  // earlier extraction changes none of these answers.
  run({
      {"attach, empty stream", kNone, kAttach, {kAttachedEvent}, ""},
      {"attach, attached", kLive, kAttach, {}, kAlreadyAttached},
      {"attach, extracted", kExtracted, kAttach, {}, kAlreadyAttached},
      {"attach, detached", kDetached, kAttach, {}, kReattach},
      {"detach, empty stream", kNone, detach, {}, kNotAttached},
      {"detach, attached", kLive, detach, {Detached{id(5), kNow}}, ""},
      {"detach, extracted", kExtracted, detach, {Detached{id(5), kNow}}, ""},
      {"detach, detached", kDetached, detach, {}, kNotAttached},
      {"record, empty stream", kNone, record, {}, kNotAttached},
      {"record, attached", kLive, record, {extracted}, ""},
      {"record, extracted again", kExtracted, record, {extracted}, ""},
      {"record a failed outcome",
       kLive,
       RecordExtraction{kFailed, kNow},
       {Extracted{id(5), kFailed, kNow}},
       ""},
      {"record, detached", kDetached, record, {}, kRemoved},
      {"record, detached after an extraction", kDetachedAfterExtraction, record, {}, kRemoved},
  });
}

// The ids in the events are the attached document's, whatever stream the
// state came from; the command carries none for detach and extraction.
TEST(DocumentDecision, EventsNameTheAttachedDocument) {
  Attached other = kAttachedEvent;
  // The other histories use id(5), so an id(7) in the event can have come from nowhere but the
  // folded state.
  other.document_id = id(7);
  auto state = fold<DocumentAggregate>(Events{other});
  auto detached = decide_document_command(state, DetachDocument{kNow});
  ASSERT_TRUE(detached);
  EXPECT_EQ(std::get<Detached>(detached->front()).document_id, id(7));
}

TEST(DocumentDecision, TheSecondExtractionIsTheOneKept) {
  auto state = fold<DocumentAggregate>(kLive);
  for (std::string text : {"First.", "Second."}) {
    auto decided = decide_document_command(state, RecordExtraction{extraction(text), kNow});
    ASSERT_TRUE(decided);
    ASSERT_EQ(decided->size(), 1u);
    // Applying the first event before the next round means that the second extraction is decided
    // on a state that already has one.
    state.apply(decided->front());
  }
  ASSERT_TRUE(state.document && state.document->extraction);
  EXPECT_EQ(*state.document->extraction, extraction("Second."));

  // Without a preceding attach there is no document to hold the extraction, so apply leaves the
  // aggregate equal to a fresh one.
  DocumentAggregate empty;
  empty.apply(Extracted{id(5), extraction("x"), kNow});
  EXPECT_EQ(empty, DocumentAggregate{});
}

TEST(DocumentDecision, RefusalsCarryTheirVariant) {
  auto refused =
      decide_document_command(fold<DocumentAggregate>(kDetached), RecordExtraction{kFailed, kNow});
  ASSERT_FALSE(refused);
  // Checks the error's variant as well, since the table above compares the message text.
  EXPECT_TRUE(refused.error().is(DocumentError::kExtractAfterDetach));
  // The stream name is "document-" followed by the hyphenated id; another prefix would give the
  // same document a different stream.
  EXPECT_EQ(document_stream_id(*Uuid::parse("0f3c5a2e-9b1d-4c7e-8a60-2f4d1e9b7c35")),
            "document-0f3c5a2e-9b1d-4c7e-8a60-2f4d1e9b7c35");
}

}  // namespace
}  // namespace pelr::domain::documents
