/*
 * Maps each draft event to its stored JSON through one table, which pairs a tag with the struct's
 * member pointers.
 */
#include "domain/drafting/draft_event.h"

namespace pelr::domain::drafting {

using namespace pelr::json;

// The pointer parameter is unnamed and never read; its type alone picks this overload among
// event_shape functions for other event types.
const TaggedEnum<DraftEvent>& event_shape(const DraftEvent*) {
  // A function-local static is built once, on the first call, and C++ makes that initialisation
  // safe when threads race. The tags and keys are the stored format: renaming one here would stop
  // events already written under the old name from matching. A new alternative of DraftEvent needs
  // its own entry in this table.
  static const TaggedEnum<DraftEvent> e{
      {.name = "DraftEvent"},
      variant<Created>("created", "Created", field("matter_id", &Created::matter_id),
                       field("title", &Created::title)),
      variant<BriefSet>("briefSet", "BriefSet", field("brief", &BriefSet::brief)),
      variant<SectionAdded>("sectionAdded", "SectionAdded",
                            field("section", &SectionAdded::section)),
      variant<SectionRemoved>("sectionRemoved", "SectionRemoved",
                              field("section_id", &SectionRemoved::section_id)),
      variant<SectionEdited>(
          "sectionEdited", "SectionEdited", field("section_id", &SectionEdited::section_id),
          field("title", &SectionEdited::title), field("brief", &SectionEdited::brief)),
      variant<SectionStarted>("sectionStarted", "SectionStarted",
                              field("section_id", &SectionStarted::section_id)),
      variant<SectionDrafted>("sectionDrafted", "SectionDrafted",
                              field("section_id", &SectionDrafted::section_id),
                              field("text", &SectionDrafted::text)),
      variant<SectionTextEdited>("sectionTextEdited", "SectionTextEdited",
                                 field("section_id", &SectionTextEdited::section_id),
                                 field("text", &SectionTextEdited::text),
                                 field("edited_at", &SectionTextEdited::edited_at)),
      variant<SectionFailed>("sectionFailed", "SectionFailed",
                             field("section_id", &SectionFailed::section_id),
                             field("error", &SectionFailed::error)),
      variant<Deleted>("deleted", "Deleted", field("deleted_at", &Deleted::deleted_at)),
  };
  // The static outlives the call, so callers may hold on to the reference.
  return e;
}

}  // namespace pelr::domain::drafting
