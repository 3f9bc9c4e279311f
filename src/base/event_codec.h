#pragma once

// `EventCodec`: how the events of one stream type become the text of the
// store's `data` column and back. The store is generic over it and knows
// nothing else about the events it keeps; the domain gives one codec per
// event enum (domain/event_codec.h).
//
//   struct NoteEventCodec {
//     using Event = NoteEvent;
//     static constexpr std::string_view kName = "note";        // the aggregate kind
//     static std::string write(const NoteEvent&);              // cannot fail
//     static Result<NoteEvent> read(std::string_view text);    // the reader's own error text
//   };
//
// `write` gives the stored JSON text of an event and cannot fail. `read` takes
// a stored text and returns the event or one error whose message is the
// reader's text; the store wraps it as the decoding error of the `data` column.
// `kName` is the aggregate kind that envelopes of this event type carry.
//
// Both functions are pure and are called on whichever thread runs the store
// operation.

#include <concepts>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr::base {

template <class C>
concept EventCodec = requires(const typename C::Event& event, std::string_view text) {
  { C::kName } -> std::convertible_to<std::string_view>;
  { C::write(event) } -> std::same_as<std::string>;
  { C::read(text) } -> std::same_as<Result<typename C::Event>>;
};

}  // namespace pelr::base
