/*
 * Drafts the sections of one draft in stages: load it, settle the sections and their shared
 * context, mark every section started, then run the section tasks and report their outcomes.
 * `run_draft` drives the stages, and only the tasks go through `providers::run_bounded`. Section
 * states are recorded by the command actor through `record_section_outcome`, and the page hears of
 * them over the notification bus. An error before the tasks ends the run, while a failure inside a
 * task is carried as data in its `SectionDraftResult`.
 */
#include "drafting/run_draft.h"

#include <utility>
#include <variant>
#include <vector>

#include "base/log.h"
#include "domain/documents/own_text.h"
#include "drafting/drafting_errors.h"
#include "drafting/section_task.h"
#include "host/document_blocks.h"
#include "host/governing_law.h"
#include "host/job_routing.h"
#include "providers/fanout.h"
#include "readmodel/document_queries.h"
#include "readmodel/draft_queries.h"

namespace pelr::drafting {

using host::render_document_blocks;

namespace dd = domain::drafting;

namespace {

// The sections to draft: the stored ones, or the one default section added now.
Result<std::vector<dd::DraftSection>> sections_to_draft(const host::AppState& state,
                                                        const readmodel::Draft& draft) {
  if (!draft.sections.empty()) return draft.sections;
  // The default section goes through the actor like one added by command, so it has an id for the
  // events that follow. It is taken straight from the answer, because `draft` was loaded before it
  // existed and still shows no sections.
  auto added = actors::ask_command(
      state.commands,
      actors::AddSection{
          .draft_id = draft.id, .title = draft.title, .brief = default_section_brief(draft.title)});
  if (!added) return std::unexpected(std::move(added.error()));
  return std::vector<dd::DraftSection>{std::move(*added)};
}

// Drafting reads only what the text layer gave: OCR transcriptions stay out.
Result<std::optional<std::string>> text_document_blocks(const host::AppState& state,
                                                        const Uuid& matter_id) {
  auto documents = readmodel::list_documents_by_matter(state.read_pool, matter_id);
  if (!documents) return std::unexpected(std::move(documents.error()));
  std::erase_if(*documents, [](const readmodel::Document& document) {
    return !domain::documents::has_own_text(document.extraction);
  });
  return render_document_blocks(*documents);
}

Result<DraftingContext> drafting_context(const host::AppState& state,
                                         const readmodel::Draft& draft) {
  auto blocks = text_document_blocks(state, draft.matter_id);
  if (!blocks) return std::unexpected(std::move(blocks.error()));
  // This is an optional, not a Result: no error can come back here, and without a preamble the run
  // goes on with the field empty.
  std::optional<std::string> governing_law =
      host::governing_law_preamble(state.read_pool, draft.matter_id);
  auto job = host::build_job_client(state, domain::settings::ModelRole::kDrafting);
  if (!job) return std::unexpected(std::move(job.error()));
  return DraftingContext{.document_blocks = std::move(*blocks),
                         .governing_law = std::move(governing_law),
                         .draft_brief = draft.brief,
                         .client = std::move(job->client)};
}

// Records and announces one outcome; a record that fails is logged, and the
// outcome is announced all the same so the page does not wait for it.
void report_outcome(const host::AppState& state, host::NotificationSender& bus,
                    const Uuid& draft_id, SectionDraftResult result) {
  const std::string section_id = result.section_id.to_string();
  if (result.outcome) {
    std::string text = std::move(*result.outcome);
    // `text` is copied into the event because the announcement below needs it too; that later use
    // can take it by move.
    auto recorded =
        record_section_outcome(state.commands, draft_id,
                               dd::SectionDrafted{.section_id = result.section_id, .text = text});
    if (!recorded) {
      base::log_error(base::kLogTargetPelr, "failed to persist a drafted section",
                      {{"draft_id", draft_id.to_string()},
                       {"section_id", section_id},
                       {"error", recorded.error().message()}});
    }
    // The result of the send is dropped, so an undelivered notice does not keep the remaining
    // sections from being reported.
    static_cast<void>(
        bus.send(host::DraftSectionDone{.draft_id = draft_id,
                                        .content = {.section_id = result.section_id,
                                                    .state = domain::GenerationState::kDone,
                                                    .text = std::move(text),
                                                    .error = std::nullopt}}));
    return;
  }
  // The message is taken once, so that the error sent for storage and the one announced are the
  // same text.
  const std::string error = result.outcome.error().message();
  auto recorded = record_section_outcome(
      state.commands, draft_id, dd::SectionFailed{.section_id = result.section_id, .error = error});
  if (!recorded) {
    base::log_error(base::kLogTargetPelr, "failed to persist a failed draft section",
                    {{"draft_id", draft_id.to_string()},
                     {"section_id", section_id},
                     {"error", recorded.error().message()}});
  }
  static_cast<void>(bus.send(host::DraftSectionFailed{
      .draft_id = draft_id, .section_id = result.section_id, .error = error}));
}

}  // namespace

std::string default_section_brief(std::string_view title) {
  std::string brief = "Draft \"";
  brief += title;
  brief +=
      "\" in full. Take the structure and the headings from the documents in scope, following "
      "the conventions of this kind of document, rather than imposing an outline of your own.";
  return brief;
}

Result<void> record_section_outcome(const actors::CommandActor& commands, const Uuid& draft_id,
                                    dd::DraftEvent event) {
  return actors::ask_command(
      commands, actors::RecordSection{.draft_id = draft_id, .event = std::move(event)});
}

Result<void> run_draft(const host::AppState& state, const Uuid& draft_id) {
  auto loaded = readmodel::load_draft_with_sections(state.read_pool, draft_id);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  if (!*loaded) return std::unexpected(draft_not_found());
  // Refers into `loaded`, which therefore has to stay alive and unmoved for as long as `draft` is
  // used.
  const readmodel::Draft& draft = (*loaded)->draft;

  auto sections = sections_to_draft(state, draft);
  if (!sections) return std::unexpected(std::move(sections.error()));
  // Built before any section is marked started, so a failed document read or client setup does not
  // leave sections shown as generating.
  auto context = drafting_context(state, draft);
  if (!context) return std::unexpected(std::move(context.error()));

  host::NotificationSender bus = state.notifications;
  for (const dd::DraftSection& section : *sections) {
    // Recorded before it is announced, so the page is not told of a start that the actor refused.
    // All starts come before the first task, including those of sections that will wait for a free
    // slot.
    auto started = record_section_outcome(state.commands, draft_id, dd::SectionStarted{section.id});
    if (!started) return std::unexpected(std::move(started.error()));
    static_cast<void>(
        bus.send(host::DraftSectionStarted{.draft_id = draft_id, .section_id = section.id}));
  }

  struct Item {
    std::size_t index;
    dd::DraftSection section;
  };
  std::vector<Item> items;
  items.reserve(sections->size());
  // The worker sees one item and no loop counter, so the position travels with the section: three
  // sections get 0, 1 and 2.
  for (std::size_t i = 0; i < sections->size(); ++i) items.push_back({i, (*sections)[i]});
  const DraftingContext& shared = *context;
  std::vector<SectionDraftResult> results = providers::run_bounded(
      std::move(items), kDraftingConcurrency,
      [&shared](const Item& item) { return draft_section_task(item.section, item.index, shared); });

  // Runs after `run_bounded` has handed back all results, so no outcome is announced while other
  // sections are still being drafted.
  for (SectionDraftResult& result : results) {
    report_outcome(state, bus, draft_id, std::move(result));
  }
  // Success means that the run is over, not that every section was drafted.
  return {};
}

}  // namespace pelr::drafting
