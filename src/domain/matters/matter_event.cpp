/*
 * Describes the stored JSON of the matter events in one table that serves both writing and
 * reading. The Codec for tagged events finds event_shape by argument-dependent lookup, and the
 * codec alias in the header builds on that. Rows already in the store are read through this table,
 * so renaming a tag or a field key would make existing events unreadable.
 */
#include "domain/matters/matter_event.h"

namespace pelr::domain::matters {

using namespace pelr::json;

// The parameter only selects the overload by its type. The Codec passes a null pointer, so it must
// not be dereferenced.
const TaggedEnum<MatterEvent>& event_shape(const MatterEvent*) {
  static const TaggedEnum<MatterEvent> e{
      {.name = "MatterEvent"},
      variant<MatterCreated>("matterCreated", "MatterCreated", field("id", &MatterCreated::id),
                             field("matter_number", &MatterCreated::matter_number),
                             field("title", &MatterCreated::title),
                             field("client", &MatterCreated::client),
                             field("governing_law", &MatterCreated::governing_law),
                             field("jurisdictions", &MatterCreated::jurisdictions),
                             field("opened_on", &MatterCreated::opened_on)),
      variant<DirectoryTrusted>("directoryTrusted", "DirectoryTrusted",
                                field("path", &DirectoryTrusted::path),
                                field("trusted_at", &DirectoryTrusted::trusted_at)),
      variant<Closed>("closed", "Closed", field("closed_at", &Closed::closed_at)),
      variant<DetailsEdited>("detailsEdited", "DetailsEdited",
                             field("title", &DetailsEdited::title),
                             field("client", &DetailsEdited::client),
                             field("governing_law", &DetailsEdited::governing_law),
                             field("jurisdictions", &DetailsEdited::jurisdictions),
                             field("edited_at", &DetailsEdited::edited_at)),
      variant<Reopened>("reopened", "Reopened", field("reopened_at", &Reopened::reopened_at)),
      variant<Deleted>("deleted", "Deleted", field("deleted_at", &Deleted::deleted_at)),
  };
  return e;
}

}  // namespace pelr::domain::matters
