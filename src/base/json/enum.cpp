/*
 * Turns a text or a parsed value into an index in the name list, which Enum uses to pick the entry
 * at the same position. read() reduces the value to one string, its own text or its sole key, and
 * passes that to find().
 */
#include "base/json/enum.h"

namespace pelr::json::detail {

NameTable::NameTable(std::vector<std::string> names) : names_(std::move(names)) {
  // The views point into the strings of names_, so names_ must not change once they are taken.
  for (const std::string& n : names_) views_.push_back(n);
}

Result<std::size_t> NameTable::find(std::string_view text) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == text) return i;
  }
  return std::unexpected(unknown_variant(text, views_));
}

Result<std::size_t> NameTable::read(const Value& v, const ReadContext& c) const {
  if (const std::string* s = v.as_string()) {
    auto i = find(*s);
    if (!i) return std::unexpected(c.fail(std::move(i.error()), v));
    return i;
  }
  const Object* o = v.as_object();
  if (o == nullptr) return std::unexpected(c.fail(invalid_type(v, "string or map"), v));
  if (o->size() != 1) {
    return std::unexpected(c.fail(invalid_value(Found{"map"}, "map with a single key"), v));
  }
  const Member& only = o->front();
  // The key is checked before its value, so an unknown name is reported even when the value is
  // wrong too.
  auto i = find(only.key);
  if (!i) return std::unexpected(c.fail(std::move(i.error()), v));
  const Object* inner = only.value.as_object();
  bool empty_map = inner != nullptr && inner->empty() && c.dialect == Dialect::kStored;
  if (!only.value.is_null() && !empty_map) {
    return std::unexpected(c.fail(invalid_type(only.value, "unit"), only.value));
  }
  return i;
}

}  // namespace pelr::json::detail
