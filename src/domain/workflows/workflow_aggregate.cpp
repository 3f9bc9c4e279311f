/*
 * Folds workflow events, one at a time, into the state the decisions read. Nothing is checked
 * here: each event overwrites the fields it concerns, so the result is right only when events are
 * applied in stream order. An origin event has to follow the content events it describes: created,
 * columnsSet, originRecorded keeps the recorded origin, while a columnsSet after it resets the
 * origin.
 */
#include "domain/workflows/workflow_aggregate.h"

#include "domain/overloaded.h"

namespace pelr::domain::workflows {

void WorkflowAggregate::apply(const WorkflowEvent& event) {
  std::visit(overloaded{
                 [&](const Created& e) {
                   exists = true;
                   deleted = false;
                   name = e.name;
                   body = e.body;
                   columns.clear();
                   origin = Authored{};
                 },
                 [&](const Renamed& e) {
                   name = e.name;
                   origin = Authored{};
                 },
                 [&](const BodyEdited& e) {
                   body = e.body;
                   origin = Authored{};
                 },
                 [&](const ColumnsSet& e) {
                   columns = e.columns;
                   origin = Authored{};
                 },
                 [&](const OriginRecorded& e) { origin = e.origin; },
                 [&](const Deleted&) { deleted = true; },
             },
             event);
}

}  // namespace pelr::domain::workflows
