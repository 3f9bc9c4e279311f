/*
 * Gives the scope event its single tagged JSON shape, built once on the first call; the argument
 * only picks the overload.
 */
#include "domain/chat/scope_event.h"

namespace pelr::domain::chat {

using namespace pelr::json;

const TaggedEnum<ScopeEvent>& event_shape(const ScopeEvent*) {
  static const TaggedEnum<ScopeEvent> e{
      {.name = "ScopeEvent"},
      variant<ScopeChanged>("scopeChanged", "ScopeChanged",
                            field("document_ids", &ScopeChanged::document_ids)),
  };
  return e;
}

}  // namespace pelr::domain::chat
