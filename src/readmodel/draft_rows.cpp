/*
 * Turns a draft's stored events into rows of drafts, draft_sections and draft_section_content.
 * apply_draft_event picks the statements for one event by its type and runs them through the
 * caller's RowWriter. apply_draft_events does the same for a run of events: a backward pass marks
 * content writes that a later event overrides, then a forward pass applies the rest in order. Both
 * return the first error they meet and run nothing after it.
 */
#include "readmodel/draft_rows.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "base/unicode.h"
#include "domain/generation_state.h"
#include "domain/overloaded.h"
#include "readmodel/positions.h"

namespace pelr::readmodel {

namespace {

namespace drafting = domain::drafting;
using domain::GenerationState;

constexpr std::string_view kInsertDraft =
    "INSERT OR REPLACE INTO drafts\n"
    "                 (id, matter_id, title, created_at, updated_at)\n"
    "                 VALUES (?, ?, ?, ?, ?)";
constexpr std::string_view kSetBrief = "UPDATE drafts SET brief = ?, updated_at = ? WHERE id = ?";
constexpr std::string_view kSectionPosition =
    "SELECT position FROM draft_sections WHERE draft_id = ? AND section_id = ?";
// MAX over no rows is NULL, which COALESCE turns into 0. Positions 0, 1 and 4 give 5: gaps stay
// open, but the number of a removed last section is taken again.
constexpr std::string_view kNextSectionPosition =
    "SELECT COALESCE(MAX(position) + 1, 0) AS next_position\n"
    "                         FROM draft_sections WHERE draft_id = ?";
// Replacing writes a whole new row, so the position has to be looked up first and passed back in.
constexpr std::string_view kInsertSection =
    "INSERT OR REPLACE INTO draft_sections\n"
    "                 (draft_id, section_id, title, brief, position)\n"
    "                 VALUES (?, ?, ?, ?, ?)";
constexpr std::string_view kTouchDraft = "UPDATE drafts SET updated_at = ? WHERE id = ?";
constexpr std::string_view kDeleteSection =
    "DELETE FROM draft_sections WHERE draft_id = ? AND section_id = ?";
constexpr std::string_view kDeleteSectionContent =
    "DELETE FROM draft_section_content WHERE draft_id = ? AND section_id = ?";
// An update rather than a replace, so the section keeps its position; an unknown section matches
// no row, which is no error.
constexpr std::string_view kEditSection =
    "UPDATE draft_sections SET title = ?, brief = ?\n"
    "                 WHERE draft_id = ? AND section_id = ?";
// Naming text and error as NULL makes a section started again lose the text or error of its former
// run.
constexpr std::string_view kContentStarted =
    "INSERT OR REPLACE INTO draft_section_content\n"
    "                 (draft_id, section_id, state, text, error)\n"
    "                 VALUES (?, ?, ?, NULL, NULL)";
constexpr std::string_view kContentText =
    "INSERT OR REPLACE INTO draft_section_content\n"
    "                 (draft_id, section_id, state, text, error)\n"
    "                 VALUES (?, ?, ?, ?, NULL)";
constexpr std::string_view kContentFailed =
    "INSERT OR REPLACE INTO draft_section_content\n"
    "                 (draft_id, section_id, state, text, error)\n"
    "                 VALUES (?, ?, ?, NULL, ?)";
constexpr std::string_view kDeleteContents = "DELETE FROM draft_section_content WHERE draft_id = ?";
constexpr std::string_view kDeleteSections = "DELETE FROM draft_sections WHERE draft_id = ?";
constexpr std::string_view kDeleteDraft = "DELETE FROM drafts WHERE id = ?";

Result<void> add_section(RowWriter& rows, const std::string& draft_id,
                         const drafting::DraftSection& section, const std::string& recorded) {
  const std::string section_id = section.id.to_string();
  // Must run before the insert. A section at position 1 of three that is added again stays at 1
  // instead of moving to 3.
  Result<std::int64_t> position =
      kept_or_next_position(rows, kSectionPosition, kNextSectionPosition, draft_id, section_id);
  if (!position) return fail(position.error());
  Result<void> inserted =
      rows.run(kInsertSection, {draft_id, section_id, section.title, section.brief, *position});
  if (!inserted) return inserted;
  return rows.run(kTouchDraft, {recorded, draft_id});
}

// The section whose content an outcome event replaces.
std::optional<Uuid> content_of(const drafting::DraftEvent& event) {
  // An event type without its own lambda falls to the last one and is always written. List only
  // events that write the whole content row: a partial update listed here would cause the full
  // write before it to be skipped.
  return std::visit(
      domain::overloaded{
          [](const drafting::SectionStarted& e) { return std::optional(e.section_id); },
          [](const drafting::SectionDrafted& e) { return std::optional(e.section_id); },
          [](const drafting::SectionTextEdited& e) { return std::optional(e.section_id); },
          [](const drafting::SectionFailed& e) { return std::optional(e.section_id); },
          [](const auto&) -> std::optional<Uuid> { return std::nullopt; },
      },
      event);
}

// The brief is the one text not stored as the event carries it.
SqlValue stored_brief(std::string_view brief) {
  // Only the ends are trimmed: "  Lease review " is stored as "Lease review", and "   " as NULL.
  std::string_view trimmed = base::trim_white_space(brief);
  if (trimmed.empty()) return nullptr;
  return trimmed;
}

}  // namespace

Result<void> apply_draft_event(RowWriter& rows, const Uuid& draft_id,
                               const store::StoredEvent<drafting::DraftEvent>& event) {
  const std::string id = draft_id.to_string();
  // list_draft_ids_by_matter sorts by updated_at, so each write of that column needs this same
  // text form.
  const std::string recorded = event.created_utc.to_rfc3339_offset();
  // States are stored as JSON text because the draft queries read them back with the JSON reader.
  const std::string generating = json::write(GenerationState::kGenerating);
  const std::string done = json::write(GenerationState::kDone);
  // There is no catch-all lambda here, so a new event type does not compile until it has a branch.
  return std::visit(
      domain::overloaded{
          [&](const drafting::Created& e) {
            return rows.run(kInsertDraft,
                            {id, e.matter_id.to_string(), e.title, recorded, recorded});
          },
          [&](const drafting::BriefSet& e) {
            return rows.run(kSetBrief, {stored_brief(e.brief), recorded, id});
          },
          [&](const drafting::SectionAdded& e) {
            return add_section(rows, id, e.section, recorded);
          },
          [&](const drafting::SectionRemoved& e) {
            const std::string section_id = e.section_id.to_string();
            return rows.atomically([&]() -> Result<void> {
              if (auto ok = rows.run(kDeleteSection, {id, section_id}); !ok) return ok;
              if (auto ok = rows.run(kDeleteSectionContent, {id, section_id}); !ok) return ok;
              return rows.run(kTouchDraft, {recorded, id});
            });
          },
          [&](const drafting::SectionEdited& e) {
            const std::string section_id = e.section_id.to_string();
            return rows.atomically([&]() -> Result<void> {
              // The ids are bound last here, following the order of the placeholders in
              // kEditSection.
              if (auto ok = rows.run(kEditSection, {e.title, e.brief, id, section_id}); !ok) {
                return ok;
              }
              // Without this delete, pair_sections_with_content would still return the text
              // written for the old title and brief.
              if (auto ok = rows.run(kDeleteSectionContent, {id, section_id}); !ok) return ok;
              return rows.run(kTouchDraft, {recorded, id});
            });
          },
          [&](const drafting::SectionStarted& e) {
            return rows.run(kContentStarted, {id, e.section_id.to_string(), generating});
          },
          [&](const drafting::SectionDrafted& e) {
            return rows.run(kContentText, {id, e.section_id.to_string(), done, e.text});
          },
          [&](const drafting::SectionTextEdited& e) {
            // A text edited by hand counts as done, even when the section's last run had failed.
            return rows.run(kContentText, {id, e.section_id.to_string(), done, e.text});
          },
          [&](const drafting::SectionFailed& e) {
            return rows.run(kContentFailed, {id, e.section_id.to_string(),
                                             json::write(GenerationState::kError), e.error});
          },
          [&](const drafting::Deleted&) {
            return rows.atomically([&]() -> Result<void> {
              for (std::string_view sql : {kDeleteContents, kDeleteSections, kDeleteDraft}) {
                if (auto ok = rows.run(sql, {id}); !ok) return ok;
              }
              return {};
            });
          },
      },
      event.data);
}

Result<void> apply_draft_events(RowWriter& rows, const Uuid& draft_id,
                                std::span<const store::StoredEvent<drafting::DraftEvent>> events) {
  // A section is started and then drafted: only the last outcome is kept, so
  // only it writes (removals and edits between only delete the content row,
  // which the last outcome writes again whole).
  std::set<Uuid> written_later;
  std::vector<bool> replaced(events.size());
  // Testing before decrementing visits 2, 1, 0 for three events and nothing for none, with no
  // unsigned wrap.
  for (std::size_t i = events.size(); i-- > 0;) {
    if (std::optional<Uuid> section = content_of(events[i].data)) {
      // insert reports false when a later event already claimed the section. For started A,
      // started B, drafted A, only the first is marked.
      replaced[i] = !written_later.insert(*section).second;
    }
  }
  // Stream order matters for what remains: an edit after the last outcome must still delete the
  // content that outcome wrote.
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (replaced[i]) continue;
    // On failure, a section may lack content that an already skipped event would have given it.
    if (Result<void> done = apply_draft_event(rows, draft_id, events[i]); !done) return done;
  }
  return {};
}

}  // namespace pelr::readmodel
