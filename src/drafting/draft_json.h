#pragma once

// The JSON of a draft as the drafting commands return it (`Draft`):
//
//   {"id","matterId","title","brief"?,"sections":[DraftSection],"createdAt","updatedAt"}
//
// in this order; "brief" left out (never null) when the draft has none, each
// section as draft_section_json.h writes it, ids hyphenated in lower case,
// times RFC 3339 in UTC with "Z" and the fewest fraction digits (0, 3, 6 or
// 9) that hold the instant exactly. Reading takes the same form (the front
// end never sends one; it is there for tests). Pure; any thread.

#include "base/json/record.h"
#include "readmodel/records.h"

template <>
struct pelr::json::Codec<pelr::readmodel::Draft> {
  static const Record<pelr::readmodel::Draft>& shape();
};
