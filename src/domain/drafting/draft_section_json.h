#pragma once

// The JSON of `DraftSection`: {"id":"...","title":"...","brief":"..."}, all
// three keys always written, in this order (the event's "section" and the
// front end's section alike).
//
// Read: "id" and "title" required; a missing "brief" reads as the empty text,
// while a null one is refused (the one defaulted key of all draft JSON);
// unknown keys skipped, a repeated key refused. As an array: id, title and
// brief in order, or id and title alone (empty brief); fewer fail with
// "invalid length {n}, expected struct DraftSection with 3 elements".

#include "base/json/codec.h"
#include "domain/drafting/draft_section.h"

template <>
struct pelr::json::Codec<pelr::domain::drafting::DraftSection> {
  static Result<pelr::domain::drafting::DraftSection> read(const Value& v, const ReadContext& c);
  static void write(Writer& w, const pelr::domain::drafting::DraftSection& section);
};
