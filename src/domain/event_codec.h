#pragma once

// The one shape through which the event store writes and reads the events of
// every aggregate: a codec type per event enum.
//
//   static_assert(EventCodec<matters::MatterEventCodec>);
//   std::string data = MatterEventCodec::write(event);            // the `data` column
//   Result<MatterEvent> e = MatterEventCodec::read(row_data);      // back from the column
//   MatterEventCodec::kName                                        // "matter", the row's `name`
//
// `write` gives the compact stored text: one object, "type" first, then the
// variant's fields in declared order, absent optional fields as null. It
// cannot fail.
// `read` takes the text of one stored event and returns the event or one
// error whose message is the reader's text: errors found while the text is
// parsed and the tag is found end with " at line {} column {}"; errors of the
// variant's own fields carry no place. Nothing is defaulted or repaired.
//
// An event enum gets its JSON form by declaring, in its own namespace,
//
//   const json::TaggedEnum<DraftEvent>& event_shape(const DraftEvent*);
//
// (defined in its .cpp, found by argument-dependent lookup) and its codec as
// `using DraftEventCodec = JsonEventCodec<DraftEvent, "draft">;`.
//
// The eight codecs: matters::MatterEventCodec ("matter"),
// documents::DocumentEventCodec ("document"), tabular::TableEventCodec
// ("table"), drafting::DraftEventCodec ("draft"), workflows::WorkflowEventCodec
// ("workflow"), chat::ChatEventCodec ("chat"), chat::ScopeEventCodec ("scope"),
// settings::SettingsEventCodec ("settings").
//
// Pure functions: any thread.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/event_codec.h"
#include "base/json/codec.h"
#include "base/json/tagged.h"
#include "base/result.h"

namespace pelr::domain {

using base::EventCodec;

// A string literal usable as a template argument (the aggregate kind).
template <std::size_t N>
struct KindName {
  char text[N];
  constexpr KindName(const char (&s)[N]) { std::copy_n(s, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// An event enum whose tagged shape its own namespace declares (see above).
template <class E>
concept TaggedEvent = requires(const E* event) {
  { event_shape(event) } -> std::same_as<const json::TaggedEnum<E>&>;
};

// The codec of an event enum whose JSON form is its json::Codec.
template <json::Coded E, KindName kKind>
struct JsonEventCodec {
  using Event = E;
  static constexpr std::string_view kName = kKind.view();

  static std::string write(const E& event) { return json::write(event); }
  static Result<E> read(std::string_view text) { return json::read_text<E>(text); }
};

}  // namespace pelr::domain

// Every tagged event enum is coded by its declared shape.
template <pelr::domain::TaggedEvent E>
struct pelr::json::Codec<E> {
  static const pelr::json::TaggedEnum<E>& shape() {
    return event_shape(static_cast<const E*>(nullptr));
  }
};
