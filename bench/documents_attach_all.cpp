// Attaching a data room: a trusted folder of N small PDF and DOCX files
// (copies of the committed fixtures, made by real producers) attached to one
// matter through the command bodies the page calls, on a real start-up
// (event store with durable commits, read models, actors, bus).
//
// BM_AttachAllThenRead times what the lawyer waits for after pressing
// Attach all: `attach_all_documents`, the page's `list_documents` for the
// documents still without text, then `extract_document` for each of them,
// four calls in flight as the page keeps them, until every text is recorded.
// Counters give the attach and the reading apart, and the attach per
// document.
//
// BM_AttachEachFile is the same-run baseline of the attach part: the same
// files attached one `attach_document` call after another, one ask of the
// actor and one durable write per file, as Attach all used to.
//
// BM_AttachOne times one `attach_document` into a matter that already holds
// N documents; N = 0 (an empty matter) is the same-run baseline the goal is
// measured against: attaching should cost the same whatever the matter holds.
//
// The scratch data folders live under PELR_BENCH_DIR when set (the disk a
// user's data folder is on), else the temporary folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "actors/command_messages.h"
#include "base/json/arguments.h"
#include "base/json/reader.h"
#include "documents/document_commands/document_command_bodies.h"
#include "host/data_folder.h"
#include "host/startup.h"
#include "support/source_dir.h"

namespace {

namespace fs = std::filesystem;
using pelr::Result;
using pelr::Uuid;
using Clock = std::chrono::steady_clock;

// The page's extraction queue keeps this many calls in flight.
constexpr int kPageExtractionCalls = 4;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void give_up(std::string_view what) {
  std::fprintf(stderr, "attach bench: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// A running application on a data folder of its own, with one matter whose
// trusted folder is `folder()`; everything is removed with the object.
class AttachBenchApp {
 public:
  AttachBenchApp() {
    const char* base = std::getenv("PELR_BENCH_DIR");
    fs::path parent = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
    std::string pattern = (parent / "pelr-attach-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) give_up("cannot make a scratch folder");
    root_ = pattern;
    fs::create_directories(folder());
    if (!pelr::host::create_data_dir(root_ / "app")) give_up("cannot make the data folder");
    const std::string read_url =
        pelr::host::sqlite_url(root_ / "app" / pelr::host::kReadModelFileName);
    auto started =
        pelr::host::start_up({.event_store_url = pelr::host::derive_event_store_url(read_url),
                              .read_model_url = read_url,
                              .data_dir = root_ / "app",
                              .key_service = "app.pellarion.bench"});
    if (!started) give_up(started.error());
    state_ = std::move(started->state);
    auto matter = pelr::actors::ask_command(
        state_->commands,
        pelr::actors::CreateMatter{
            .title = "Project Atlas",
            .client = "Acme",
            .governing_law = pelr::domain::matters::Jurisdiction::kEnglandAndWales,
            .jurisdictions = {pelr::domain::matters::Jurisdiction::kEnglandAndWales}});
    if (!matter) give_up(matter.error().message());
    matter_ = *matter;
    auto trusted = pelr::actors::ask_command(
        state_->commands,
        pelr::actors::TrustDirectory{.matter_id = matter_, .path = folder().string()});
    if (!trusted) give_up(trusted.error().message());
  }
  AttachBenchApp(const AttachBenchApp&) = delete;
  AttachBenchApp& operator=(const AttachBenchApp&) = delete;
  ~AttachBenchApp() {
    state_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path folder() const { return root_ / "data room"; }

  // Puts files first..first+count-1 into the folder: the fixtures in turn,
  // each under a name of its own (hard links where the disk allows).
  void fill(int first, int count) const {
    const fs::path fixtures = pelr::test_support::fixtures_dir() / "documents";
    for (int n = first; n < first + count; ++n) {
      const std::string fixture = fixture_of(n);
      const std::string name = file_name(n);
      std::error_code failed;
      fs::create_hard_link(fixtures / fixture, folder() / name, failed);
      if (failed) fs::copy_file(fixtures / fixture, folder() / name, failed);
      if (failed) give_up(failed.message());
    }
  }

  // File n's fixture and its name in the folder.
  static std::string fixture_of(int n) {
    static const std::vector<std::string> kFixtures = {"memo.pdf", "lists.docx", "contract.pdf"};
    return kFixtures[static_cast<std::size_t>(n) % kFixtures.size()];
  }
  static std::string file_name(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "Document %06d", n);
    return name + fs::path(fixture_of(n)).extension().string();
  }

  // The command `name`'s answer to the JSON arguments `args`, called as the
  // page calls it.
  Result<std::string> call(std::string_view name, const std::string& args) const {
    auto payload = pelr::json::parse(args);
    if (!payload) give_up(args);
    for (const pelr::host::NamedCommand& command : pelr::documents::document_command_bodies()) {
      if (command.name == name)
        return command.body(pelr::json::Arguments(name, &*payload), *state_);
    }
    give_up(name);
  }
  std::string ok(std::string_view name, const std::string& args) const {
    Result<std::string> answer = call(name, args);
    if (!answer) give_up(std::string(name) + ": " + answer.error().message());
    return *answer;
  }
  std::string matter_args() const { return "{\"matterId\":\"" + matter_.to_string() + "\"}"; }
  std::string attach_args(int n) const {
    return "{\"matterId\":\"" + matter_.to_string() + "\",\"sourcePath\":\"" + file_name(n) + "\"}";
  }

  // The ids of the matter's documents that have no extraction yet, in list
  // order, as the page picks them after Attach all.
  std::vector<std::string> unread() const {
    auto listed = pelr::json::parse(ok("list_documents", matter_args()));
    if (!listed) give_up("list_documents answered no JSON");
    std::vector<std::string> ids;
    for (const pelr::json::Value& document : *listed->as_array()) {
      if (document.find("extraction") == nullptr) ids.emplace_back(*document.get("id").as_string());
    }
    return ids;
  }

  // Extracts every id, kPageExtractionCalls calls at a time, strictly in
  // order as the page's queue takes them.
  void extract_all(const std::vector<std::string>& ids) const {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::jthread> workers;
    for (int w = 0; w < kPageExtractionCalls; ++w) {
      workers.emplace_back([&] {
        for (std::size_t i = next++; i < ids.size(); i = next++) {
          if (!call("extract_document", "{\"documentId\":\"" + ids[i] + "\"}")) failed = true;
        }
      });
    }
    workers.clear();
    if (failed) give_up("an extraction failed");
  }

 private:
  fs::path root_;
  std::shared_ptr<const pelr::host::AppState> state_;
  Uuid matter_;
};

void BM_AttachAllThenRead(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  double attach_s = 0;
  double read_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = std::make_unique<AttachBenchApp>();
    app->fill(0, files);
    state.ResumeTiming();

    const Clock::time_point pressed = Clock::now();
    std::string outcome = app->ok("attach_all_documents", app->matter_args());
    attach_s = seconds_since(pressed);
    const Clock::time_point attached = Clock::now();
    std::vector<std::string> ids = app->unread();
    if (ids.size() != static_cast<std::size_t>(files))
      give_up("attach all missed files: " + outcome);
    app->extract_all(ids);
    read_s = seconds_since(attached);
    if (!app->unread().empty()) give_up("a document was left unread");

    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
  state.counters["files"] = files;
  state.counters["attach_s"] = attach_s;
  state.counters["attach_ms_per_doc"] = attach_s * 1000.0 / files;
  state.counters["read_s"] = read_s;
}
BENCHMARK(BM_AttachAllThenRead)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Arg(20'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_AttachEachFile(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  double attach_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = std::make_unique<AttachBenchApp>();
    app->fill(0, files);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    for (int n = 0; n < files; ++n) app->ok("attach_document", app->attach_args(n));
    attach_s = seconds_since(start);
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
  state.counters["files"] = files;
  state.counters["attach_s"] = attach_s;
  state.counters["attach_ms_per_doc"] = attach_s * 1000.0 / files;
}
BENCHMARK(BM_AttachEachFile)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_AttachOne(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0));
  AttachBenchApp app;
  app.fill(0, held);
  if (held > 0) app.ok("attach_all_documents", app.matter_args());
  int next = held;
  for (auto _ : state) {
    state.PauseTiming();
    app.fill(next, 1);
    const std::string args = app.attach_args(next++);
    state.ResumeTiming();
    app.ok("attach_document", args);
  }
  state.counters["documents_held"] = held;
}
BENCHMARK(BM_AttachOne)
    ->Arg(0)
    ->Arg(5'000)
    ->Arg(20'000)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
