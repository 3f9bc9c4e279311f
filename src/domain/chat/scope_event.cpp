#include "domain/chat/scope_event.h"

namespace pelr::json {

using namespace pelr::domain::chat;

const TaggedEnum<ScopeEvent>& Codec<ScopeEvent>::shape() {
  static const TaggedEnum<ScopeEvent> e{
      {.name = "ScopeEvent"},
      variant<ScopeChanged>("scopeChanged", "ScopeChanged",
                            field("document_ids", &ScopeChanged::document_ids)),
  };
  return e;
}

}  // namespace pelr::json
