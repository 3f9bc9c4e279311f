#pragma once

// `TaggedEnum<std::variant<A...>>`: a tagged choice of records, written as one
// object whose first member is the tag.
//
//   struct Closed { Uuid matter_id; UtcTime closed_at; };
//   struct Reopened { Uuid matter_id; UtcTime reopened_at; };
//   using MatterEvent = std::variant<Closed, Reopened>;
//
//   const json::TaggedEnum<MatterEvent>& json::Codec<MatterEvent>::shape() {
//     static const json::TaggedEnum<MatterEvent> e{
//         {.name = "MatterEvent"},   // tag key "type" unless .tag says otherwise
//         json::variant<Closed>("closed", "Closed",
//                               json::field("matter_id", &Closed::matter_id),
//                               json::field("closed_at", &Closed::closed_at)),
//         json::variant<Reopened>("reopened", "Reopened", ...)};
//     return e;
//   }
//
//   json::write(MatterEvent{Closed{...}})   //
//   {"type":"closed","matter_id":"...","closed_at":"..."} json::read_text<MatterEvent>(text)     //
//   both phases, places on phase-1 errors
//
// One variant per alternative of the std::variant, in the same order; the
// alternatives must be distinct types. A variant without fields is a struct
// with no members.
//
// Reading, phase 1 (the tag; errors carry a place when reading a whole text):
//   - the value must be an object or an array, else "invalid type: {found},
//     expected internally tagged enum {name}";
//   - object: the tag member may stand anywhere; its value is read when met:
//     a string equal byte for byte to a tag, else "unknown variant `{}`,
//     expected {tags}"; another kind fails with "invalid type: {found},
//     expected variant identifier" (with `.index_tags`, a non-negative integer
//     i selects the i-th variant, and i >= count fails with "invalid value:
//     integer `i`, expected variant index 0 <= i < count"); a second tag
//     member fails with "duplicate field `type`"; none with "missing field
//     `type`";
//   - array: the first element is the tag (an empty array: "missing field
//     `type`"), the others are the variant's fields in order.
// Phase 2 reads the other members (or elements) as the variant's record
// (record.h) with the expectation "struct variant {name}::{Variant}". Its
// errors carry no place in read_text; in a nested read with places (a tagged
// enum inside a record read by read_text) they carry the place as every data
// error there does.
//
// Writing: "{", the tag member, the variant's fields in declared order, "}".

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/record.h"

namespace pelr::json {

template <class A>
struct Variant {
  std::string tag;   // the JSON tag, "closed"
  std::string name;  // the variant's name in errors, "Closed"
  std::vector<Field<A>> fields;
};

template <class A, class... F>
Variant<A> variant(std::string_view tag, std::string_view name, F&&... fields) {
  return Variant<A>{std::string(tag), std::string(name), {std::forward<F>(fields)...}};
}

struct TaggedOptions {
  std::string_view name;          // the enum's name in errors, "MatterEvent"
  std::string_view tag = "type";  // the tag member's key
  bool index_tags = false;        // also read a variant's index as its tag
};

namespace detail {

// What phase 1 of a whole-text read hands to phase 2.
struct TaggedText {
  std::size_t variant = 0;
  Value rest;  // an Object of the held-back members, or an Array of the elements after the tag
  std::size_t end = 0;  // offset just past the value, for the trailing check
};

// The non-template half of a TaggedEnum: the tags and phase 1.
class TagTable {
 public:
  TagTable(const TaggedOptions& options, std::vector<std::string> tags);

  const std::string& key() const { return key_; }
  const std::string& expecting() const { return expecting_; }
  const std::string& enum_name() const { return name_; }
  const std::string& tag(std::size_t i) const { return tags_[i]; }

  // The variant that the tag value `tag` names; errors without place.
  Result<std::size_t> resolve(const Value& tag) const;
  // Phase 1 over a parsed value.
  Result<std::size_t> find(const Value& v, const ReadContext& c) const;
  // Phase 1 over a whole text: the tag is resolved as soon as it is read.
  Result<TaggedText> read_text(std::string_view text) const;

 private:
  std::string name_;
  std::string key_;
  std::string expecting_;
  bool index_tags_;
  std::vector<std::string> tags_;
  std::vector<std::string_view> views_;
};

}  // namespace detail

template <class V>
class TaggedEnum;

template <class... A>
class TaggedEnum<std::variant<A...>> {
 public:
  using Type = std::variant<A...>;

  explicit TaggedEnum(const TaggedOptions& options, Variant<A>... variants)
      : table_(options, {variants.tag...}),
        records_(Record<A>::with_expecting(
            "struct variant " + std::string(options.name) + "::" + variants.name,
            std::move(variants.fields))...) {}

  const std::string& expecting() const { return table_.expecting(); }

  Result<Type> read(const Value& v, const ReadContext& c) const {
    auto index = table_.find(v, c);
    if (!index) return std::unexpected(std::move(index.error()));
    if (const Object* o = v.as_object()) {
      return read_variant(
          *index, [&](const auto& record) { return record.read_members(*o, table_.key(), v, c); });
    }
    std::span<const Value> rest(*v.as_array());
    return read_variant(
        *index, [&](const auto& record) { return record.read_elements(rest.subspan(1), v, c); });
  }

  Result<Type> read_text(std::string_view text) const {
    auto phase1 = table_.read_text(text);
    if (!phase1) return std::unexpected(std::move(phase1.error()));
    const ReadContext c;
    const Value& rest = phase1->rest;
    auto value = read_variant(phase1->variant, [&](const auto& record) {
      if (const Object* o = rest.as_object()) return record.read_members(*o, {}, rest, c);
      return record.read_elements(*rest.as_array(), rest, c);
    });
    if (!value) return value;
    if (auto end = detail::expect_end(text, phase1->end); !end) {
      return std::unexpected(std::move(end.error()));
    }
    return value;
  }

  void write(Writer& w, const Type& t) const {
    w.begin_object();
    w.key(table_.key());
    w.string(table_.tag(t.index()));
    std::visit(
        [&](const auto& alternative) {
          using Alt = std::decay_t<decltype(alternative)>;
          std::get<Record<Alt>>(records_).write_members(w, alternative);
        },
        t);
    w.end_object();
  }

 private:
  template <class Read>
  Result<Type> read_variant(std::size_t index, Read&& read) const {
    return read_at(index, read, std::index_sequence_for<A...>{});
  }

  template <class Read, std::size_t... I>
  Result<Type> read_at(std::size_t index, Read& read, std::index_sequence<I...>) const {
    std::optional<Result<Type>> out;
    ((index == I ? (out.emplace(wrap<I>(read(std::get<I>(records_)))), true) : false) || ...);
    return std::move(*out);
  }

  template <std::size_t I, class R>
  static Result<Type> wrap(Result<R> r) {
    if (!r) return std::unexpected(std::move(r.error()));
    return Type(std::in_place_index<I>, std::move(*r));
  }

  detail::TagTable table_;
  std::tuple<Record<A>...> records_;
};

}  // namespace pelr::json
