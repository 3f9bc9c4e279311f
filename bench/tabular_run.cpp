// A table run's wall time is bounded by its calls, four at a time: over 40
// documents whose every call takes a fixed latency at the fake provider (over
// HTTP), the run should take ⌈40/4⌉ = 10 latencies, and 5% more at most for
// everything else it does (recording 3 × 40 cells twice through the command
// actor, building prompts, parsing replies).
//
// Reported, in one program and run: the baseline, a run over one document
// (one call plus the fixed costs of a run), and the run over 40 documents,
// with its goal (1.05 × 10 × latency) and the ratio of its time to the goal
// (at most 1 meets it).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "../tests/base/scratch_dir.h"
#include "../tests/support/started_app.h"
#include "actors/command_messages.h"
#include "support/fake_provider.h"
#include "tabular/table_run.h"

namespace {

using namespace pelr;
namespace documents = domain::documents;
namespace tab = domain::tabular;

constexpr int kLatencyMs = 100;
constexpr int kDocuments = 40;

struct Workspace {
  Workspace() {
    ::setenv("PELLARION_PROVIDER", "anthropic", 1);
    ::setenv("PELLARION_MODEL", "bench-model", 1);
    ::setenv("ANTHROPIC_API_KEY", "sk-bench", 1);
    ::setenv("SKEIN_ANTHROPIC_BASE_URL", fake.url("/v1").c_str(), 1);
    std::filesystem::create_directories(scratch.path() / "app");
    auto started_app = test_support::start_app(scratch.path() / "app", clock);
    if (!started_app) throw std::runtime_error(started_app.error());
    started = std::make_unique<host::Started>(std::move(*started_app));
  }

  // A table of three columns over `count` documents, each a page of text;
  // every call about them answers all three columns after the latency.
  Uuid table_over(int count) {
    const auto& commands = started->state->commands;
    Uuid matter = *actors::ask_command(
        commands, actors::CreateMatter{.title = "Bench",
                                       .client = "Acme",
                                       .governing_law = domain::matters::Jurisdiction::kIndia,
                                       .jurisdictions = {domain::matters::Jurisdiction::kIndia}});
    std::string page;
    for (int i = 0; i < 60; ++i) page += "The tenant shall pay the rent on the first day. ";
    for (int d = 0; d < count; ++d) {
      Uuid id = *actors::ask_command(
          commands, actors::AttachDocument{.matter_id = matter,
                                           .source_path = "lease-" + std::to_string(d) + ".pdf",
                                           .title = "Lease " + std::to_string(d),
                                           .kind = documents::DocumentKind::kPdf,
                                           .size_bytes = 1000});
      documents::TextOutcome text;
      text.paragraphs.push_back({.page = 1, .index = 0, .clause_number = {}, .text = page});
      static_cast<void>(actors::ask_command(
          commands, actors::RecordExtraction{id, {.page_count = 1, .outcome = text}}));
    }
    auto table = *actors::ask_command(commands, actors::CreateTable{matter, "Leases"});
    std::string reply;
    std::string first_column;
    for (const char* name : {"Rent", "Term", "Break"}) {
      auto column = *actors::ask_command(
          commands, actors::AddColumn{table.id, name, std::string("What is the ") + name + "?",
                                      tab::ColumnFormat::kText});
      reply += column.id.to_string() + "\tanswer to " + name + "\n";
      if (first_column.empty()) first_column = column.id.to_string();
    }
    json::Value event =
        json::Object{{"type", "content_block_delta"},
                     {"index", 0},
                     {"delta", json::Object{{"type", "text_delta"}, {"text", reply}}}};
    fake.script("POST /v1/messages", json::Array{json::Object{{"match", first_column},
                                                              {"delay_ms", kLatencyMs},
                                                              {"repeat", true},
                                                              {"sse", json::Array{event}}}});
    return table.id;
  }

  pelr::testing::ScratchDir scratch;
  test_support::SteppingClock clock;
  providers::testing::FakeProvider fake;
  std::unique_ptr<host::Started> started;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

void run(benchmark::State& state, int count) {
  Workspace& w = workspace();
  Uuid table = w.table_over(count);
  std::chrono::duration<double, std::milli> total{0};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto done = tabular::run_table(*w.started->state, table);
    total += std::chrono::steady_clock::now() - start;
    if (!done) state.SkipWithError(done.error().message().c_str());
  }
  const double calls_in_sequence =
      (count + tabular::kExtractionCallLimit - 1) / tabular::kExtractionCallLimit;
  const double goal_ms = 1.05 * calls_in_sequence * kLatencyMs;
  state.counters["latency_ms"] = kLatencyMs;
  state.counters["goal_ms"] = goal_ms;
  state.counters["ratio_to_goal"] =
      total.count() / static_cast<double>(state.iterations()) / goal_ms;
}

void BM_TableRunBaselineOneDocument(benchmark::State& state) {
  run(state, 1);
}

void BM_TableRunFortyDocuments(benchmark::State& state) {
  run(state, kDocuments);
}

BENCHMARK(BM_TableRunBaselineOneDocument)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_TableRunFortyDocuments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
