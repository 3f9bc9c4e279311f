#pragma once

// `Record<R>`: how a struct is read from and written to JSON, declared once
// as its fields in order.
//
//   struct ProviderSelection { std::string provider; std::string model; };
//
//   const json::Record<ProviderSelection>& json::Codec<ProviderSelection>::shape() {
//     static const json::Record<ProviderSelection> r{
//         "ProviderSelection",                        // "struct ProviderSelection" in errors
//         json::field("provider", &ProviderSelection::provider),
//         json::field("model", &ProviderSelection::model)};
//     return r;
//   }
//
// Writing: an object with every field in declared order. An absent optional
// field (std::optional) is written as null, or left out when the field is
// declared with `json::omit_when_absent`.
//
// Reading accepts two forms:
//   - an object: members are taken in text order; a key that names no field
//     is skipped whatever its value; a field's value is read when its key is
//     met (so the first bad value in text order is the one reported); a field
//     key met twice fails with "duplicate field `k`"; after the last member
//     the first required field not seen, in declared order, fails with
//     "missing field `k`". An optional field that is missing or null is
//     absent; a `field_or` field that is missing takes its default.
//   - an array of the field values in declared order (optional ones present,
//     maybe null): too few fail with "invalid length {n}, expected struct R
//     with N elements" (n = how many there were, "1 element" for one field);
//     too many fail per the Dialect (codec.h).
// Any other kind fails with "invalid type: {found}, expected struct R".
//
// The struct must be default-constructible; a field's member pointer names
// where its value goes. Keys are compared byte for byte.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/codec.h"

namespace pelr::json {

struct OmitWhenAbsent {};
// Write nothing (no key) for an absent optional field, instead of null.
inline constexpr OmitWhenAbsent omit_when_absent{};

// One field of a record. Built with field() or field_or().
template <class R>
struct Field {
  enum class Presence { kRequired, kOptional, kDefaulted };

  std::string key;
  Presence presence = Presence::kRequired;
  // Reads the member's value into the record.
  std::function<Result<void>(const Value&, R&, const ReadContext&)> read;
  // Sets the member when the key is missing (optional: nothing; defaulted:
  // the default).
  std::function<void(R&)> fill_missing;
  // Writes the member's value (an absent optional one as null).
  std::function<void(Writer&, const R&)> write;
  // False for an absent optional field declared with omit_when_absent.
  std::function<bool(const R&)> written;
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

// A field read and written with the codec of its member's type. A
// std::optional member is optional (missing or null reads as absent).
template <class R, Coded T>
Field<R> field(std::string_view key, T R::*member) {
  Field<R> f;
  f.key = std::string(key);
  f.presence =
      detail::IsOptional<T>::value ? Field<R>::Presence::kOptional : Field<R>::Presence::kRequired;
  f.read = [member](const Value& v, R& r, const ReadContext& c) -> Result<void> {
    auto value = decode<T>(v, c);
    if (!value) return std::unexpected(std::move(value.error()));
    r.*member = std::move(*value);
    return {};
  };
  f.fill_missing = [](R&) {};
  f.write = [member](Writer& w, const R& r) { encode(w, r.*member); };
  f.written = [](const R&) { return true; };
  return f;
}

// An optional field whose key is left out when absent.
template <class R, Coded T>
Field<R> field(std::string_view key, std::optional<T> R::*member, OmitWhenAbsent) {
  Field<R> f = field(key, member);
  f.written = [member](const R& r) { return (r.*member).has_value(); };
  return f;
}

// A field that takes `fallback` when its key is missing (null is still read
// by the member's codec, so null for a text field fails).
template <class R, Coded T>
Field<R> field_or(std::string_view key, T R::*member, T fallback) {
  Field<R> f = field(key, member);
  f.presence = Field<R>::Presence::kDefaulted;
  f.fill_missing = [member, fallback = std::move(fallback)](R& r) { r.*member = fallback; };
  return f;
}

template <class R>
class Record {
 public:
  // `name` is the struct's name: errors expect "struct {name}".
  template <class... F>
  explicit Record(std::string_view name, F&&... fields)
      : expecting_(std::string("struct ") + std::string(name)),
        fields_{std::forward<F>(fields)...} {}

  // For callers that form the expectation themselves ("struct variant
  // MatterEvent::Closed").
  static Record with_expecting(std::string expecting, std::vector<Field<R>> fields) {
    Record r("");
    r.expecting_ = std::move(expecting);
    r.fields_ = std::move(fields);
    return r;
  }

  const std::string& expecting() const { return expecting_; }
  std::size_t size() const { return fields_.size(); }

  Result<R> read(const Value& v, const ReadContext& c) const {
    if (const Object* o = v.as_object()) return read_members(*o, {}, v, c);
    if (const Array* a = v.as_array()) return read_elements(*a, v, c);
    return std::unexpected(c.fail(invalid_type(v, expecting_), v));
  }

  // The object form, skipping members named `skip` (a tag already read);
  // `whole` gives the place of errors.
  Result<R> read_members(const Object& members, std::string_view skip, const Value& whole,
                         const ReadContext& c) const {
    R r{};
    std::vector<bool> seen(fields_.size(), false);
    for (const Member& m : members) {
      if (!skip.empty() && m.key == skip) continue;
      std::size_t i = index_of(m.key);
      if (i == fields_.size()) continue;
      if (seen[i]) return std::unexpected(c.fail(duplicate_field(m.key), m.value));
      seen[i] = true;
      if (auto ok = fields_[i].read(m.value, r, c); !ok) {
        return std::unexpected(c.fail(std::move(ok.error()), m.value));
      }
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (seen[i]) continue;
      if (fields_[i].presence == Field<R>::Presence::kRequired) {
        return std::unexpected(c.fail(missing_field(fields_[i].key), whole));
      }
      fields_[i].fill_missing(r);
    }
    return r;
  }

  // The array form: `elements` are the field values in declared order.
  Result<R> read_elements(std::span<const Value> elements, const Value& whole,
                          const ReadContext& c) const {
    R r{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (i == elements.size()) {
        return std::unexpected(c.fail(invalid_length(i, expecting_ + with_elements()), whole));
      }
      if (auto ok = fields_[i].read(elements[i], r, c); !ok) {
        return std::unexpected(c.fail(std::move(ok.error()), elements[i]));
      }
    }
    if (elements.size() > fields_.size()) {
      return std::unexpected(c.fail(too_many(elements.size(), c.dialect), whole));
    }
    return r;
  }

  void write(Writer& w, const R& r) const {
    w.begin_object();
    write_members(w, r);
    w.end_object();
  }

  // The members alone, into an object the caller has opened.
  void write_members(Writer& w, const R& r) const {
    for (const Field<R>& f : fields_) {
      if (!f.written(r)) continue;
      w.key(f.key);
      f.write(w, r);
    }
  }

 private:
  std::size_t index_of(std::string_view key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].key == key) return i;
    }
    return fields_.size();
  }
  std::string with_elements() const {
    return " with " + std::to_string(fields_.size()) +
           (fields_.size() == 1 ? " element" : " elements");
  }
  Error too_many(std::size_t found, Dialect d) const {
    if (d == Dialect::kArguments) return invalid_length(found, "fewer elements in array");
    return invalid_length(
        found, std::to_string(fields_.size()) +
                   (fields_.size() == 1 ? " element in sequence" : " elements in sequence"));
  }

  std::string expecting_;
  std::vector<Field<R>> fields_;
};

}  // namespace pelr::json
