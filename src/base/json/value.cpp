/*
 * Typed reads and key lookups on a JSON value, where a mismatch gives an empty result instead of
 * an error.
 */
#include "base/json/value.h"

namespace pelr::json {

std::optional<bool> Value::as_bool() const {
  if (const bool* b = std::get_if<bool>(&data_)) return *b;
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const {
  if (const auto* u = std::get_if<std::uint64_t>(&data_)) return *u;
  return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (const auto* i = std::get_if<std::int64_t>(&data_)) return *i;
  if (const auto* u = std::get_if<std::uint64_t>(&data_)) {
    // The largest int64, 9223372036854775807, still converts; one more gives nullopt, not a
    // negative number.
    if (*u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(*u);
    }
  }
  return std::nullopt;
}

std::optional<double> Value::as_f64() const {
  if (const auto* d = std::get_if<double>(&data_)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
  // Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
  if (const auto* u = std::get_if<std::uint64_t>(&data_)) return static_cast<double>(*u);
  return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
  const Object* o = as_object();
  if (o == nullptr) return nullptr;
  // With a repeated key the first member wins.
  for (const Member& m : *o) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

const Value& Value::get(std::string_view key) const {
  // Static, so the returned reference outlives the call and chained lookups through missing keys
  // keep yielding null.
  static const Value kNull;
  const Value* v = find(key);
  return v != nullptr ? *v : kNull;
}

}  // namespace pelr::json
