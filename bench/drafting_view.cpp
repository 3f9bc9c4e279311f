// The two reads of a long draft that the editor makes after every change and
// every run: the draft view (outline, numbering, warnings, JSON) and the DOCX
// rendering (outline, package, the byte-array JSON the preview receives).
// Here: 200 sections, each done with about 1,500 characters of text holding a
// citation marker and a blank for the lawyer, read through the command bodies
// as the page calls them.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "actors/command_messages.h"
#include "base/json/arguments.h"
#include "base/json/reader.h"
#include "drafting/draft_command_bodies.h"
#include "host/data_folder.h"
#include "host/startup.h"

namespace pelr::drafting {
namespace {

constexpr int kSections = 200;

std::string section_text(int n) {
  std::string text = "Clause " + std::to_string(n) + ". ";
  while (text.size() < 1'400) {
    text += "The Seller shall deliver the Shares free from all Encumbrances on Completion. ";
  }
  return text + "[citation needed] The price is [LAWYER TO CONFIRM: purchase price].";
}

// A running application holding one draft of kSections done sections.
class LongDraft {
 public:
  LongDraft() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    const std::string read_url = host::sqlite_url(dir_ / host::kReadModelFileName);
    auto started = host::start_up({.event_store_url = host::derive_event_store_url(read_url),
                                   .read_model_url = read_url,
                                   .data_dir = dir_,
                                   .key_service = "app.pellarion.bench"});
    if (!started) std::abort();
    state_ = std::move(started->state);
    auto draft = actors::ask_command(
        state_->commands,
        actors::CreateDraft{.matter_id = Uuid::new_v4(), .title = "Share Purchase Agreement"});
    if (!draft) std::abort();
    draft_id_ = draft->id;
    for (int n = 0; n < kSections; ++n) {
      auto section = actors::ask_command(state_->commands,
                                         actors::AddSection{.draft_id = draft_id_,
                                                            .title = "Section " + std::to_string(n),
                                                            .brief = "Cover the point."});
      if (!section) std::abort();
      auto done = actors::ask_command(
          state_->commands, actors::RecordSection{.draft_id = draft_id_,
                                                  .event = domain::drafting::SectionDrafted{
                                                      section->id, section_text(n)}});
      if (!done) std::abort();
    }
  }
  LongDraft(const LongDraft&) = delete;
  LongDraft& operator=(const LongDraft&) = delete;
  ~LongDraft() {
    state_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The command `name` with {"draftId": the draft}: its answer's length.
  std::size_t call(std::string_view name) const {
    static const json::Value args =
        *json::parse(R"({"draftId":")" + draft_id_.to_string() + R"("})");
    for (const host::NamedCommand& command : draft_command_bodies()) {
      if (command.name != name) continue;
      auto answer = command.body(json::Arguments(name, &args), *state_);
      if (!answer) std::abort();
      return answer->size();
    }
    std::abort();
  }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<const host::AppState> state_;
  Uuid draft_id_;
};

const LongDraft& long_draft() {
  static const LongDraft draft;
  return draft;
}

void BM_GetDraftView200Sections(benchmark::State& state) {
  const LongDraft& draft = long_draft();
  for (auto _ : state) benchmark::DoNotOptimize(draft.call("get_draft_view"));
  state.counters["sections"] = kSections;
}
BENCHMARK(BM_GetDraftView200Sections)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderDraft200Sections(benchmark::State& state) {
  const LongDraft& draft = long_draft();
  for (auto _ : state) benchmark::DoNotOptimize(draft.call("render_draft"));
  state.counters["sections"] = kSections;
}
BENCHMARK(BM_RenderDraft200Sections)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pelr::drafting
