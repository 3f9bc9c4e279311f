/*
 * Folds one event at a time into the matter's state, visiting the event variant with one lambda
 * per alternative. Nothing is checked or reported here: a close, edit or reopen that finds no
 * matter is passed over. Events must be applied in stream order, since later ones overwrite what
 * earlier ones left.
 */
#include "domain/matters/matter_aggregate.h"

#include "domain/overloaded.h"

namespace pelr::domain::matters {

void MatterAggregate::apply(const MatterEvent& event) {
  std::visit(overloaded{
                 [&](const MatterCreated& e) {
                   // Builds a whole new record, so no status or edit from before a deletion
                   // carries over.
                   matter = MatterRecord{.id = e.id,
                                         .matter_number = e.matter_number,
                                         .title = e.title,
                                         .client = e.client,
                                         .governing_law = e.governing_law,
                                         .jurisdictions = e.jurisdictions,
                                         .status = MatterStatus::kActive,
                                         .opened_on = e.opened_on,
                                         .last_activity = e.opened_on};
                 },
                 [&](const DirectoryTrusted& e) { trusted_directory = e.path; },
                 [&](const Closed&) {
                   if (matter) matter->status = MatterStatus::kClosed;
                 },
                 [&](const DetailsEdited& e) {
                   // The assignments below dereference the optional, which is empty before
                   // creation and after a Deleted event.
                   if (!matter) return;
                   matter->title = e.title;
                   matter->client = e.client;
                   matter->governing_law = e.governing_law;
                   matter->jurisdictions = e.jurisdictions;
                   matter->last_activity = e.edited_at;
                 },
                 [&](const Reopened&) {
                   if (matter) matter->status = MatterStatus::kActive;
                 },
                 [&](const Deleted&) { matter.reset(); },
             },
             event);
}

}  // namespace pelr::domain::matters
