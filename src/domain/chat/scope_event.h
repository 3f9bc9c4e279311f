#pragma once

// `ScopeEvent`: the chat scope of a matter, the documents whose text the chat
// puts before the model. Stream scope_stream_id(matter id), aggregate kind
// "scope", one event per append; readers take the last event's list. A stream
// with no event means no scope was ever set (the chat's default choice); an
// empty list is a set scope that holds no document.
//
// Stored JSON: {"type":"scopeChanged","document_ids":["...","..."]}. The list
// keeps its order and any repeats; "document_ids" is required (no default
// list) and must be an array of UUID texts.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/tagged.h"
#include "base/uuid.h"
#include "domain/event_codec.h"

namespace pelr::domain::chat {

struct ScopeChanged {
  std::vector<Uuid> document_ids;

  friend bool operator==(const ScopeChanged&, const ScopeChanged&) = default;
};

using ScopeEvent = std::variant<ScopeChanged>;

// The tagged JSON shape the store reads and writes (see above).
const json::TaggedEnum<ScopeEvent>& event_shape(const ScopeEvent*);

using ScopeEventCodec = JsonEventCodec<ScopeEvent, "scope">;

}  // namespace pelr::domain::chat
