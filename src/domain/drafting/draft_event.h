#pragma once

// `DraftEvent`: every change to a draft (the lawyer's edits and the progress
// of each generation run), in the stream draft_stream_id(id) with the
// aggregate kind "draft". No event carries the draft's own id.
//
// Stored JSON, "type" first, fields in declared order, none optional, none null:
//   {"type":"created","matter_id":...,"title":...}
//   {"type":"briefSet","brief":...}                       empty or blank removes the brief
//   {"type":"sectionAdded","section":{"id":...,"title":...,"brief":...}}
//   {"type":"sectionRemoved","section_id":...}
//   {"type":"sectionEdited","section_id":...,"title":...,"brief":...}
//   {"type":"sectionStarted","section_id":...}
//   {"type":"sectionDrafted","section_id":...,"text":...}
//   {"type":"sectionTextEdited","section_id":...,"text":...,"edited_at":...}
//   {"type":"sectionFailed","section_id":...,"error":...}
//   {"type":"deleted","deleted_at":...}
// Only the section's "brief" may be missing when read (draft_section_json.h).
// The reader tests no length or emptiness: the limits belong to the decision.

#include <string>
#include <string_view>
#include <variant>

#include "base/json/tagged.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "domain/drafting/draft_section.h"
#include "domain/drafting/draft_section_json.h"
#include "domain/event_codec.h"

namespace pelr::domain::drafting {

struct Created {
  Uuid matter_id;
  std::string title;

  friend bool operator==(const Created&, const Created&) = default;
};

struct BriefSet {
  std::string brief;

  friend bool operator==(const BriefSet&, const BriefSet&) = default;
};

// Appended after the existing sections.
struct SectionAdded {
  DraftSection section;

  friend bool operator==(const SectionAdded&, const SectionAdded&) = default;
};

struct SectionRemoved {
  Uuid section_id;

  friend bool operator==(const SectionRemoved&, const SectionRemoved&) = default;
};

struct SectionEdited {
  Uuid section_id;
  std::string title;
  std::string brief;

  friend bool operator==(const SectionEdited&, const SectionEdited&) = default;
};

struct SectionStarted {
  Uuid section_id;

  friend bool operator==(const SectionStarted&, const SectionStarted&) = default;
};

// The model's text for the section.
struct SectionDrafted {
  Uuid section_id;
  std::string text;

  friend bool operator==(const SectionDrafted&, const SectionDrafted&) = default;
};

// The lawyer's text for the section.
struct SectionTextEdited {
  Uuid section_id;
  std::string text;
  UtcTime edited_at;

  friend bool operator==(const SectionTextEdited&, const SectionTextEdited&) = default;
};

struct SectionFailed {
  Uuid section_id;
  std::string error;

  friend bool operator==(const SectionFailed&, const SectionFailed&) = default;
};

struct Deleted {
  UtcTime deleted_at;

  friend bool operator==(const Deleted&, const Deleted&) = default;
};

using DraftEvent =
    std::variant<Created, BriefSet, SectionAdded, SectionRemoved, SectionEdited, SectionStarted,
                 SectionDrafted, SectionTextEdited, SectionFailed, Deleted>;

// The tagged JSON shape the store reads and writes (see above).
const json::TaggedEnum<DraftEvent>& event_shape(const DraftEvent*);

using DraftEventCodec = JsonEventCodec<DraftEvent, "draft">;

}  // namespace pelr::domain::drafting
