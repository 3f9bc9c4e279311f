// Reading and writing 10 MB of event-shaped JSON: as one document (parse to
// Value, write Value) and as one text per event through the typed tagged
// reader and writer, the way stored events are decoded and appended.
//
// The document's first write in a fresh process, the way a large reply is
// written at the start of a session, is timed against nlohmann::json writing
// the same document in a process of its own (BM_FirstWriteInFreshProcess/0
// ours, /1 nlohmann's; goal: ours at least twice as fast). Each sample is a
// new process: this program started again with PELR_BENCH_FIRST_WRITE set,
// which parses the document, times one write and prints the nanoseconds.
// The warm writes (BM_WriteDocument, BM_WriteDocumentNlohmann) reuse one
// process's memory.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "base/json/json.h"

namespace {

struct CellExtracted {
  pelr::Uuid table_id;
  pelr::Uuid row_document_id;
  pelr::Uuid column_id;
  std::string value;
  std::optional<std::string> citation;
  std::uint32_t page = 0;
  pelr::UtcTime extracted_at;
};
struct ColumnRemoved {
  pelr::Uuid table_id;
  pelr::Uuid column_id;
};
using Event = std::variant<CellExtracted, ColumnRemoved>;

}  // namespace

template <>
struct pelr::json::Codec<Event> {
  static const TaggedEnum<Event>& shape() {
    static const TaggedEnum<Event> e{
        {.name = "TableEvent"},
        variant<CellExtracted>(
            "cellExtracted", "CellExtracted", field("table_id", &CellExtracted::table_id),
            field("row_document_id", &CellExtracted::row_document_id),
            field("column_id", &CellExtracted::column_id), field("value", &CellExtracted::value),
            field("citation", &CellExtracted::citation), field("page", &CellExtracted::page),
            field("extracted_at", &CellExtracted::extracted_at)),
        variant<ColumnRemoved>("columnRemoved", "ColumnRemoved",
                               field("table_id", &ColumnRemoved::table_id),
                               field("column_id", &ColumnRemoved::column_id))};
    return e;
  }
};

namespace {

constexpr std::size_t kTargetBytes = 10 * 1024 * 1024;

// About 10 MB of stored event texts, one per event.
const std::vector<std::string>& event_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    std::size_t total = 0;
    const pelr::Uuid table = pelr::Uuid::new_v4();
    for (std::uint32_t i = 0; total < kTargetBytes; ++i) {
      Event e;
      if (i % 10 == 9) {
        e = ColumnRemoved{table, pelr::Uuid::new_v4()};
      } else {
        e = CellExtracted{table,
                          pelr::Uuid::new_v4(),
                          pelr::Uuid::new_v4(),
                          "The agreement terminates on 31 December; notice \"in writing\" is "
                          "required.\nSee clause " +
                              std::to_string(i) + " — d\xc3\xa9j\xc3\xa0 vu.",
                          i % 3 == 0 ? std::nullopt : std::optional<std::string>("[1] p. 4"),
                          i % 400,
                          pelr::UtcTime::from_unix(1740820500 + i, (i % 7) * 250'000'000u)};
      }
      out.push_back(pelr::json::write(e));
      total += out.back().size();
    }
    return out;
  }();
  return texts;
}

// The same events as one array document.
const std::string& document() {
  static const std::string doc = [] {
    std::string out = "[";
    for (const std::string& t : event_texts()) {
      if (out.size() > 1) out += ',';
      out += t;
    }
    return out + "]";
  }();
  return doc;
}

void BM_ParseDocument(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto v = pelr::json::parse(doc);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
  const std::string& doc = document();
  auto v = pelr::json::parse(doc);
  for (auto _ : state) {
    std::string out = pelr::json::write(*v);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocumentNlohmann(benchmark::State& state) {
  const std::string& doc = document();
  const nlohmann::json v = nlohmann::json::parse(doc);
  for (auto _ : state) {
    std::string out = v.dump();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_WriteDocumentNlohmann)->Unit(benchmark::kMillisecond);

constexpr const char* kFirstWriteVariable = "PELR_BENCH_FIRST_WRITE";

// The child's side: parse the document, time its first write and print the
// nanoseconds.
int first_write_child(std::string_view writer) {
  const std::string& doc = document();
  std::chrono::steady_clock::duration took{};
  std::size_t written = 0;
  if (writer == "nlohmann") {
    const nlohmann::json v = nlohmann::json::parse(doc);
    const auto start = std::chrono::steady_clock::now();
    const std::string out = v.dump();
    took = std::chrono::steady_clock::now() - start;
    written = out.size();
  } else {
    const auto v = pelr::json::parse(doc);
    const auto start = std::chrono::steady_clock::now();
    const std::string out = pelr::json::write(*v);
    took = std::chrono::steady_clock::now() - start;
    written = out.size();
  }
  std::printf(
      "%lld %zu\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()),
      written);
  return 0;
}

// Starts this program again as a first-write child for `writer` and returns
// the seconds its write took.
double first_write_seconds(const char* writer) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) throw std::runtime_error("cannot find this program");
  self[length] = '\0';
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("cannot open a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  const std::string variable = std::string(kFirstWriteVariable) + "=" + writer;
  std::vector<char*> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
  environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);
  char* arguments[] = {self, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || answer.empty()) {
    throw std::runtime_error("the first-write child failed");
  }
  return std::strtod(answer.c_str(), nullptr) / 1e9;
}

void BM_FirstWriteInFreshProcess(benchmark::State& state) {
  const char* writer = state.range(0) == 0 ? "ours" : "nlohmann";
  state.SetLabel(writer);
  for (auto _ : state) state.SetIterationTime(first_write_seconds(writer));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_FirstWriteInFreshProcess)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

void BM_ReadEvents(benchmark::State& state) {
  const auto& texts = event_texts();
  for (auto _ : state) {
    for (const std::string& t : texts) {
      auto e = pelr::json::read_text<Event>(t);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
  state.counters["events"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_ReadEvents)->Unit(benchmark::kMillisecond);

void BM_WriteEvents(benchmark::State& state) {
  std::vector<Event> events;
  for (const std::string& t : event_texts()) events.push_back(*pelr::json::read_text<Event>(t));
  for (auto _ : state) {
    for (const Event& e : events) {
      std::string out = pelr::json::write(e);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_WriteEvents)->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmarks, or one first-write child when the variable names a writer.
int main(int argc, char** argv) {
  if (const char* writer = std::getenv(kFirstWriteVariable)) return first_write_child(writer);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
