/*
 * Binds the three event structs to their JSON through one table of tags, keys and member pointers.
 * Stored streams contain these tags and keys, so renaming one would leave earlier events
 * unreadable.
 */
#include "domain/documents/document_event.h"

namespace pelr::domain::documents {

using namespace pelr::json;

// The pointer is unnamed and never read; its type alone selects the overload. The table is built
// on the first call and then shared.
const TaggedEnum<DocumentEvent>& event_shape(const DocumentEvent*) {
  static const TaggedEnum<DocumentEvent> e{
      {.name = "DocumentEvent"},
      variant<Attached>(
          "attached", "Attached", field("document_id", &Attached::document_id),
          field("matter_id", &Attached::matter_id), field("title", &Attached::title),
          field("kind", &Attached::kind), field("source_path", &Attached::source_path),
          field("size_bytes", &Attached::size_bytes), field("attached_at", &Attached::attached_at)),
      variant<Detached>("detached", "Detached", field("document_id", &Detached::document_id),
                        field("detached_at", &Detached::detached_at)),
      variant<Extracted>("extracted", "Extracted", field("document_id", &Extracted::document_id),
                         field("extraction", &Extracted::extraction),
                         field("extracted_at", &Extracted::extracted_at)),
  };
  return e;
}

}  // namespace pelr::domain::documents
