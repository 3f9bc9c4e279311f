#pragma once

// An event log like a busy workspace's, for the benchmarks of what grows with
// the log (the launch rebuild, start-up). Per matter: its own events, ten
// documents attached and extracted (twenty paragraphs each), a forty-turn
// chat, a table of five columns over the ten documents (two events per cell),
// a draft of six written sections and a workflow: about 190 events.
//
// Appended through the real event store, one batch per stream, so the rows
// are exactly what the application stores. Throws on a failed append: a
// benchmark cannot go on without its log.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "domain/chat/chat_event.h"
#include "domain/documents/document_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "domain/tabular/table_event.h"
#include "domain/workflows/workflow_event.h"
#include "store/event_store.h"

namespace pelr::bench {

namespace mixed_log_detail {

namespace d = domain;

constexpr int kDocumentsPerMatter = 10;
constexpr int kColumnsPerTable = 5;
constexpr int kTurnsPerMatter = 40;
constexpr int kSectionsPerDraft = 6;

template <class Codec>
void append(store::SqlEventStore& store, const std::string& stream,
            std::vector<typename Codec::Event> events) {
  std::vector<store::NewEvent<typename Codec::Event>> batch;
  for (auto& event : events) {
    batch.push_back(store::build_event_envelope<Codec>(Uuid::new_v4(), std::nullopt, std::nullopt,
                                                       std::move(event)));
  }
  auto stored = store::append_to_stream<Codec>(store, stream, store::ExpectedVersion::no_stream(),
                                               std::move(batch));
  if (!stored) throw std::runtime_error(stored.error().message());
}

inline std::string words(std::size_t length) {
  static const std::string kText =
      "The Tenant shall pay the Rent on each Quarter Day without deduction or set-off, and "
      "shall keep the Premises in good and substantial repair throughout the Term. ";
  std::string out;
  while (out.size() < length) out += kText;
  out.resize(length);
  return out;
}

// One matter and everything around it; the number of events appended.
inline std::uint64_t seed_matter(store::SqlEventStore& store) {
  const UtcTime now = UtcTime::now();
  std::uint64_t appended = 0;
  const Uuid matter = Uuid::new_v4();
  append<d::matters::MatterEventCodec>(
      store, d::matter_stream_id(matter),
      {d::matters::MatterCreated{matter,
                                 "MAT-2025-001",
                                 "Acquisition",
                                 "Client",
                                 d::matters::Jurisdiction::kEnglandAndWales,
                                 {d::matters::Jurisdiction::kEnglandAndWales},
                                 now},
       d::matters::DirectoryTrusted{"/home/lawyer/Matters/Acquisition", now},
       d::matters::DetailsEdited{"Acquisition of Nimbus",
                                 "Client",
                                 d::matters::Jurisdiction::kEnglandAndWales,
                                 {d::matters::Jurisdiction::kEnglandAndWales},
                                 now}});
  appended += 3;

  std::vector<Uuid> documents;
  for (int i = 0; i < kDocumentsPerMatter; ++i) {
    const Uuid document = Uuid::new_v4();
    documents.push_back(document);
    d::documents::TextOutcome text;
    for (std::uint32_t p = 0; p < 20; ++p)
      text.paragraphs.push_back({p / 4 + 1, p, "1.1", words(400)});
    append<d::documents::DocumentEventCodec>(
        store, d::document_stream_id(document),
        {d::documents::Attached{document, matter, "Lease", d::documents::DocumentKind::kPdf,
                                "Lease.pdf", 123456, now},
         d::documents::Extracted{document, {5, text, now}, now}});
    appended += 2;
  }

  std::vector<d::chat::ChatEvent> turns;
  for (int i = 0; i < kTurnsPerMatter; ++i) {
    const bool user = i % 2 == 0;
    turns.push_back(d::chat::TurnAppended{
        Uuid::new_v4(), user ? d::chat::ChatRole::kUser : d::chat::ChatRole::kAssistant,
        words(user ? 120 : 1200), d::chat::TurnStatus::kCompleted,
        user ? std::nullopt : std::optional<std::string>("anthropic"),
        user ? std::nullopt : std::optional<std::string>("claude"), std::nullopt, now});
  }
  append<d::chat::ChatEventCodec>(store, d::chat_stream_id(matter), std::move(turns));
  appended += kTurnsPerMatter;

  std::vector<d::tabular::TableEvent> table{d::tabular::Created{matter, "Leases"}};
  std::vector<d::tabular::TabularColumn> columns;
  for (int c = 0; c < kColumnsPerTable; ++c) {
    columns.push_back(
        {Uuid::new_v4(), "Break clause", words(200), d::tabular::ColumnFormat::kText});
    table.push_back(d::tabular::ColumnAdded{columns.back()});
  }
  for (const Uuid& document : documents) {
    for (const auto& column : columns) {
      table.push_back(d::tabular::CellStarted{document, column.id});
      table.push_back(
          d::tabular::CellExtracted{document, column.id, words(80),
                                    d::citations::CitationRef{1, "[1]", document, words(60)}});
    }
  }
  appended += table.size();
  append<d::tabular::TableEventCodec>(store, d::table_stream_id(Uuid::new_v4()), std::move(table));

  std::vector<d::drafting::DraftEvent> draft{d::drafting::Created{matter, "Lease"},
                                             d::drafting::BriefSet{words(300)}};
  for (int s = 0; s < kSectionsPerDraft; ++s) {
    const Uuid section = Uuid::new_v4();
    draft.push_back(d::drafting::SectionAdded{{section, "Rent", words(150)}});
    draft.push_back(d::drafting::SectionStarted{section});
    draft.push_back(d::drafting::SectionDrafted{section, words(1500)});
  }
  appended += draft.size();
  append<d::drafting::DraftEventCodec>(store, d::draft_stream_id(Uuid::new_v4()), std::move(draft));

  append<d::workflows::WorkflowEventCodec>(
      store, d::workflow_stream_id(Uuid::new_v4()),
      {d::workflows::Created{"Lease review", words(500)}, d::workflows::ColumnsSet{columns}});
  appended += 2;
  return appended;
}

}  // namespace mixed_log_detail

// Appends whole matters to `store` until at least `events` events are stored;
// the number appended.
inline std::uint64_t seed_mixed_log(store::SqlEventStore& store, std::uint64_t events) {
  std::uint64_t appended = 0;
  while (appended < events) appended += mixed_log_detail::seed_matter(store);
  return appended;
}

}  // namespace pelr::bench
