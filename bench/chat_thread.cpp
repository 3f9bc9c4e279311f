// Reading a long chat thread with its citations checked: get_chat_thread on a
// 2,000-turn thread (1,000 answers, three citations each, over five cited
// documents of 300 paragraphs), which splits every answer, looks each cited
// document up once and checks every quote. Goal: 200 ms. The baseline in the
// same run is the thread query alone, so the difference is the citation work.

#include "chat/chat_thread.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/uuid.h"
#include "domain/stream_ids.h"
#include "read_model_seed.h"
#include "readmodel/chat_queries.h"
#include "readmodel/chat_rows.h"
#include "readmodel/matter_document_rows.h"

namespace {

namespace chat = pelr::domain::chat;
namespace documents = pelr::domain::documents;
using pelr::Uuid;
using pelr::bench::stored;

// Turns alternate, so an even count gives as many questions as answers: 2,000 turns hold 1,000
// answers.
constexpr int kTurns = 2000;
constexpr int kDocuments = 5;
// The seeding below repeats this size as literals: the page count of 30 follows from ten
// paragraphs a page, and the `t % 300` in the first quote picks one of these paragraphs. Change
// them together.
constexpr int kParagraphs = 300;

// The number is written twice, so the tail "notice number 7, except" ties a quote to paragraph 7,
// while the wording between is the same in every paragraph.
std::string paragraph(int n) {
  return "Clause " + std::to_string(n) +
         ". The Tenant shall pay the Rent on each Quarter Day without deduction or set-off, "
         "and the Landlord may enter on giving forty-eight hours' written notice number " +
         std::to_string(n) + ", except in an emergency.";
}

// The read model of one matter with kDocuments read documents and a thread of
// kTurns turns, written by the read model's own row updates.
class Thread {
 public:
  // Seeds in event order, each document attached before its text is extracted and all documents
  // before the first turn, since the answers cite their ids. The first row update that fails ends
  // the seeding and its error is returned.
  Thread()
      : seeded_([this](pelr::readmodel::RowWriter& rows) -> pelr::Result<void> {
          const pelr::UtcTime at = pelr::bench::seed_time();
          std::vector<std::string> ids;
          for (int d = 0; d < kDocuments; ++d) {
            const Uuid document = Uuid::new_v4();
            ids.push_back(document.to_string());
            documents::TextOutcome text;
            for (int p = 0; p < kParagraphs; ++p) {
              // Ten paragraphs share a page, counted from 1: paragraphs 0 to 9 are on page 1 and
              // paragraph 299 is on page 30.
              text.paragraphs.push_back({.page = static_cast<std::uint32_t>(p / 10 + 1),
                                         .index = static_cast<std::uint32_t>(p),
                                         .text = paragraph(p)});
            }
            const std::string stream = pelr::domain::document_stream_id(document);
            auto attached = pelr::readmodel::apply_document_event(
                rows, stored<documents::DocumentEvent>(
                          stream,
                          documents::Attached{document, matter_, "Lease",
                                              documents::DocumentKind::kPdf, "Lease.pdf", 1, at}));
            if (!attached) return attached;
            auto extracted = pelr::readmodel::apply_document_event(
                rows, stored<documents::DocumentEvent>(
                          stream,
                          documents::Extracted{document, {.page_count = 30, .outcome = text}, at}));
            if (!extracted) return extracted;
          }
          const std::string stream = pelr::domain::chat_stream_id(matter_);
          for (int t = 0; t < kTurns; ++t) {
            const bool user = t % 2 == 0;
            std::string content;
            if (user) {
              content = "When may the landlord enter the premises under clause " +
                        std::to_string(t) + "?";
            } else {
              // Answers have odd `t`, and halving it steps through the documents in turn: t = 1
              // takes document 0, t = 3 document 1, t = 11 document 0 again. Each document is
              // cited by 200 answers.
              const std::string& id = ids[static_cast<std::size_t>(t / 2 % kDocuments)];
              // The three quotes differ in how they match. The first stands word for word in
              // paragraph `t % 300`; the second joins with an ellipsis two pieces found in every
              // paragraph; the third is in no paragraph. Each citation line is number, document id
              // and quote, separated by tabs.
              content =
                  "Under the lease the landlord must give written notice [1], rent is paid "
                  "quarterly [2], and there is no break clause [3].\n\n<<<CITATIONS>>>\n1\t" +
                  id + "\tforty-eight hours' written notice number " + std::to_string(t % 300) +
                  "\n2\t" + id + "\tpay the Rent on each Quarter Day \u2026 without deduction" +
                  "\n3\t" + id + "\tthe Tenant may break the lease on six months' notice" +
                  "\n<<<END CITATIONS>>>";
            }
            auto turn = stored<chat::ChatEvent>(
                stream, chat::TurnAppended{
                            .message_id = Uuid::new_v4(),
                            .role = user ? chat::ChatRole::kUser : chat::ChatRole::kAssistant,
                            .content = std::move(content),
                            .created_at = at});
            // All turns carry the same `created_at`, so only the version tells their order: it
            // runs from 1 to 2,000.
            turn.version = static_cast<std::uint32_t>(t + 1);
            if (auto appended = pelr::readmodel::apply_chat_event(rows, matter_, turn); !appended) {
              return appended;
            }
          }
          return {};
        }) {}

  const pelr::base::sqlite::Pool& pool() const { return seeded_.pool(); }
  const Uuid& matter() const { return matter_; }

 private:
  Uuid matter_ = Uuid::new_v4();  // set before the seeding reads it
  pelr::bench::SeededReadModel seeded_;
};

// Built on the first call and then shared by both benchmarks, which call it ahead of their timed
// loops, so the seeding is never part of a figure.
Thread& thread() {
  static Thread t;
  return t;
}

void BM_ThreadQueryOnly(benchmark::State& state) {
  Thread& t = thread();
  for (auto _ : state) {
    auto messages = pelr::readmodel::list_chat_messages(t.pool(), t.matter());
    // A failed or short read marks the run as an error, so it cannot pass for a fast one.
    if (!messages || messages->size() != kTurns) state.SkipWithError("bad thread");
    benchmark::DoNotOptimize(messages);
  }
}

void BM_GetChatThread(benchmark::State& state) {
  Thread& t = thread();
  for (auto _ : state) {
    auto messages = pelr::chat::get_chat_thread(t.pool(), t.matter());
    if (!messages || messages->size() != kTurns) state.SkipWithError("bad thread");
    benchmark::DoNotOptimize(messages);
  }
}

}  // namespace

BENCHMARK(BM_ThreadQueryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetChatThread)->Unit(benchmark::kMillisecond)->UseRealTime();
