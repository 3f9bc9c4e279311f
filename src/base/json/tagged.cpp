/*
 * Matches the tag of an internally tagged enum to the index of its variant, either in a parsed
 * value or while a text is being parsed. Both routes end in the same lookup, so they accept the
 * same tags. The text route also sets the remaining members or elements aside, since the record
 * that reads them is known only once the tag is resolved, and the tag may come last in an object.
 */
#include "base/json/tagged.h"

#include "base/json/parser.h"

namespace pelr::json::detail {

TagTable::TagTable(const TaggedOptions& options, std::vector<std::string> tags)
    : name_(options.name),
      key_(options.tag),
      expecting_("internally tagged enum " + std::string(options.name)),
      index_tags_(options.index_tags),
      tags_(std::move(tags)) {
  // The views point into the strings of `tags_`, so they are taken from the member, not the
  // moved-from parameter, and `tags_` must not change afterwards.
  for (const std::string& t : tags_) views_.push_back(t);
}

Result<std::size_t> TagTable::resolve(const Value& tag) const {
  if (const std::string* s = tag.as_string()) {
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      if (tags_[i] == *s) return i;
    }
    return std::unexpected(unknown_variant(*s, views_));
  }
  if (index_tags_ && tag.kind() == Kind::kUnsigned) {
    // Compared as uint64 before the cast, so a huge index cannot wrap into range. With two tags, 1
    // selects the second and 2 is refused.
    if (*tag.as_u64() < tags_.size()) return static_cast<std::size_t>(*tag.as_u64());
    return std::unexpected(
        invalid_value(tag, "variant index 0 <= i < " + std::to_string(tags_.size())));
  }
  return std::unexpected(invalid_type(tag, "variant identifier"));
}

Result<std::size_t> TagTable::find(const Value& v, const ReadContext& c) const {
  if (const Object* o = v.as_object()) {
    std::optional<std::size_t> found;
    // The scan goes on after a match, because a later second tag must be refused, even one with
    // the same value.
    for (const Member& m : *o) {
      if (m.key != key_) continue;
      if (found) return std::unexpected(c.fail(duplicate_field(key_), m.value));
      auto index = resolve(m.value);
      if (!index) return std::unexpected(c.fail(std::move(index.error()), m.value));
      found = *index;
    }
    if (!found) return std::unexpected(c.fail(missing_field(key_), v));
    return *found;
  }
  if (const Array* a = v.as_array()) {
    if (a->empty()) return std::unexpected(c.fail(missing_field(key_), v));
    auto index = resolve(a->front());
    if (!index) return std::unexpected(c.fail(std::move(index.error()), a->front()));
    return index;
  }
  return std::unexpected(c.fail(invalid_type(v, expecting_), v));
}

namespace {

// Reads a tag value where it stands and resolves it. An array or object is
// refused without being read, as a tag can never be one.
Result<std::size_t> read_tag(Parser& p, const TagTable& table) {
  int c = p.peek_nonspace();
  Value tag;
  // The empty container only lends its kind to the error that `resolve` builds.
  if (c == '[') {
    tag = Array{};
  } else if (c == '{') {
    tag = Object{};
  } else {
    auto v = p.value();
    if (!v) return std::unexpected(std::move(v.error()));
    tag = std::move(*v);
  }
  auto index = table.resolve(tag);
  if (!index) return std::unexpected(at(std::move(index.error()), p.here()));
  return index;
}

}  // namespace

Result<TaggedText> TagTable::read_text(std::string_view text) const {
  Parser p(text);
  TaggedText out;
  std::optional<std::size_t> found;
  auto take_tag = [&]() -> Result<void> {
    auto index = read_tag(p, *this);
    if (!index) return std::unexpected(std::move(index.error()));
    found = *index;
    return {};
  };
  int c = p.peek_nonspace();
  if (c == '{' || c == '[') {
    if (auto ok = p.enter(); !ok) return std::unexpected(std::move(ok.error()));
    p.eat();
    Result<void> ok;
    if (c == '{') {
      Object rest;
      ok = p.members([&](std::string key, Position key_end) -> Result<void> {
        if (key == key_) {
          if (found) return std::unexpected(at(duplicate_field(key_), key_end));
          return take_tag();
        }
        auto v = p.value();
        if (!v) return std::unexpected(std::move(v.error()));
        // Members stay in text order with repeated keys kept: {"a":1,"type":"closed","b":2} leaves
        // a and b here.
        rest.push_back(Member{std::move(key), std::move(*v)});
        return {};
      });
      out.rest = Value(std::move(rest));
    } else {
      Array rest;
      ok = p.elements([&](std::size_t index) -> Result<void> {
        // The tag is left out of `rest`, so the variant's first field is at index 0, whereas
        // `find` leaves the array whole and its caller skips the first element.
        if (index == 0) return take_tag();
        auto v = p.value();
        if (!v) return std::unexpected(std::move(v.error()));
        rest.push_back(std::move(*v));
        return {};
      });
      out.rest = Value(std::move(rest));
    }
    // Checked before `found`, so a failure inside the container is reported rather than a missing
    // tag.
    if (!ok) return std::unexpected(std::move(ok.error()));
    p.leave();
    if (!found) return std::unexpected(at(missing_field(key_), p.here()));
    out.variant = *found;
  } else {
    auto v = p.value();
    if (!v) return std::unexpected(std::move(v.error()));
    return std::unexpected(at(invalid_type(*v, expecting_), p.here()));
  }
  // `rest` was assembled here, not parsed, so it has no position until one is set.
  out.rest.set_position(p.here());
  out.end = p.offset();
  return out;
}

}  // namespace pelr::json::detail
