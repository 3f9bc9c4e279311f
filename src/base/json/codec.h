#pragma once

// Reading typed values from JSON and writing them back: the customisation
// point `Codec<T>` and the three entry points every subsystem uses.
//
//   Result<MatterEvent> e = json::read_text<MatterEvent>(row_text);   // stored text
//   Result<NewMatter> m = json::read_value<NewMatter>(arg, json::Dialect::kArguments);
//   std::string text = json::write(event);                           // compact
//
// Built-in codecs: std::string ("a string"), bool ("a boolean"), the integer
// types (range-checked; named u8 u16 u32 u64 i8 i16 i32 i64 in errors; a
// number with a fraction or exponent is refused even when whole), double
// ("f64", any number), `Uuid` ("a formatted UUID string"), `UtcTime` ("an
// RFC 3339 formatted date and time string"), `Value` (anything, kept as is),
// std::optional<T> (null is absent), std::vector<T> (an array, "a sequence").
//
// A type of your own gets a codec by specialising `Codec<T>` in one of two
// ways. Records, value enums and tagged enums (record.h, enum.h, tagged.h)
// give a `shape()`:
//
//   template <> struct json::Codec<TabularColumn> {
//     static const json::Record<TabularColumn>& shape();   // defined in a .cpp
//   };
//
// anything else gives `read` and `write`:
//
//   template <> struct json::Codec<Thing> {
//     static Result<Thing> read(const json::Value& v, const json::ReadContext& c);
//     static void write(json::Writer& w, const Thing& t);
//   };
//
// A `read` reports faults with the builders of errors.h, passing them through
// `c.fail(error, value)` so whole-text reads can add the place.
//
// Put the specialisation in the header next to the type (every file that
// reads or writes the type must see it), at namespace scope outside your own
// namespace: `template <> struct pelr::json::Codec<pelr::domain::MatterEvent> {...};`
// after closing `namespace pelr::domain`. Define `shape()` in a .cpp with a
// function-local static, which is built once, thread-safely.
//
// All of this is pure; shapes are immutable after construction and may be
// shared between threads.

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json/errors.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/result.h"
#include "base/utc_time.h"
#include "base/uuid.h"

namespace pelr::json {

// Where the JSON being read comes from. The two differ in two small ways that
// callers can see in error texts and in what is accepted:
//   - a value enum written as a one-key object: kStored accepts null or {} as
//     the member's value, kArguments only null;
//   - a record given as an array with too many elements: kStored says
//     "invalid length {n}, expected {N} elements in sequence", kArguments
//     "invalid length {n}, expected fewer elements in array".
enum class Dialect {
  kStored,     // event data, read-model columns, files, provider bodies
  kArguments,  // IPC command arguments
};

struct ReadContext {
  Dialect dialect = Dialect::kStored;
  // True when reading a whole text (read_text): data errors then end with
  // " at line {} column {}" naming the value where they were found.
  bool places = false;

  // `error`, with the place of `where` when places are reported.
  Error fail(Error error, const Value& where) const {
    return places ? at(std::move(error), where.position()) : std::move(error);
  }
};

template <class T>
struct Codec;

template <class T>
concept HasShape = requires {
  Codec<T>::shape();
};

template <class T>
concept HasReadWrite = requires(const Value& v, const ReadContext& c, Writer& w, const T& t) {
  { Codec<T>::read(v, c) } -> std::same_as<Result<T>>;
  Codec<T>::write(w, t);
};

// A type that JSON can be read into and written from.
template <class T>
concept Coded = HasShape<T> || HasReadWrite<T>;

// Reads `v` as a T (phase 2 only: `v` is already parsed).
template <Coded T>
Result<T> decode(const Value& v, const ReadContext& c) {
  if constexpr (HasShape<T>) {
    return Codec<T>::shape().read(v, c);
  } else {
    return Codec<T>::read(v, c);
  }
}

// Writes `t` as one value.
template <Coded T>
void encode(Writer& w, const T& t) {
  if constexpr (HasShape<T>) {
    Codec<T>::shape().write(w, t);
  } else {
    Codec<T>::write(w, t);
  }
}

namespace detail {
// Phase 1 without the trailing check: the first value of `text` and the
// offset just past it. Syntax errors carry places.
struct Prefix {
  Value value;
  std::size_t end;
};
Result<Prefix> parse_prefix(std::string_view text);
// Fails with "trailing characters" (with place) unless only whitespace
// follows `offset`.
Result<void> expect_end(std::string_view text, std::size_t offset);

// Types whose shape reads whole texts itself (tagged enums read their tag
// while parsing).
template <class T>
concept ReadsText = HasShape<T> && requires(std::string_view s) {
  Codec<T>::shape().read_text(s);
};
}  // namespace detail

// Reads a whole stored text as a T. Syntax errors and the errors of the
// first phase of a tagged enum carry places; a data error found after the
// text parsed carries a place too unless T is a tagged enum (whose second
// phase reports none). Data errors win over trailing characters.
template <Coded T>
Result<T> read_text(std::string_view text) {
  if constexpr (detail::ReadsText<T>) {
    return Codec<T>::shape().read_text(text);
  } else {
    auto prefix = detail::parse_prefix(text);
    if (!prefix) return std::unexpected(std::move(prefix.error()));
    auto value = decode<T>(prefix->value, ReadContext{.places = true});
    if (!value) return value;
    if (auto end = detail::expect_end(text, prefix->end); !end) {
      return std::unexpected(std::move(end.error()));
    }
    return value;
  }
}

// Reads an already parsed value (for example one IPC argument) as a T. Data
// errors carry no place.
template <Coded T>
Result<T> read_value(const Value& v, Dialect dialect = Dialect::kStored) {
  return decode<T>(v, ReadContext{.dialect = dialect});
}

// The text of `t`.
template <Coded T>
std::string write(const T& t, Style style = Style::kCompact) {
  Writer w(style);
  encode(w, t);
  return w.take();
}

// ---- Built-in codecs -------------------------------------------------------

template <>
struct Codec<std::string> {
  static Result<std::string> read(const Value& v, const ReadContext& c);
  static void write(Writer& w, const std::string& s) { w.string(s); }
};

template <>
struct Codec<bool> {
  static Result<bool> read(const Value& v, const ReadContext& c);
  static void write(Writer& w, bool b) { w.boolean(b); }
};

template <>
struct Codec<double> {
  static Result<double> read(const Value& v, const ReadContext& c);
  static void write(Writer& w, double d) { w.number(d); }
};

// A UUID: written in the 36-character lower-case form; read from a string in
// any of the four forms of base/uuid.h. Other text fails with "UUID parsing
// failed: {reason}", another kind with "expected a formatted UUID string".
template <>
struct Codec<Uuid> {
  static Result<Uuid> read(const Value& v, const ReadContext& c);
  static void write(Writer& w, const Uuid& id);
};

// An instant: written as RFC 3339 in UTC with "Z" (UtcTime::to_rfc3339);
// read by the lenient RFC 3339 reader, its reason being the whole message on
// failure; another kind fails with "expected an RFC 3339 formatted date and
// time string".
template <>
struct Codec<UtcTime> {
  static Result<UtcTime> read(const Value& v, const ReadContext& c);
  static void write(Writer& w, const UtcTime& t);
};

template <>
struct Codec<Value> {
  static Result<Value> read(const Value& v, const ReadContext&) { return v; }
  static void write(Writer& w, const Value& v) { w.value(v); }
};

namespace detail {
// Range check of an integer value against [min, max]; `name` is the type's
// name in messages ("u32").
Result<std::uint64_t> read_unsigned(const Value& v, const ReadContext& c, std::uint64_t max,
                                    std::string_view name);
Result<std::int64_t> read_signed(const Value& v, const ReadContext& c, std::int64_t min,
                                 std::int64_t max, std::string_view name);

template <class I>
constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}
}  // namespace detail

template <std::integral I>
requires(!std::same_as<I, bool> && !std::same_as<I, char>) struct Codec<I> {
  static Result<I> read(const Value& v, const ReadContext& c) {
    if constexpr (std::is_signed_v<I>) {
      auto r = detail::read_signed(v, c, std::numeric_limits<I>::min(),
                                   std::numeric_limits<I>::max(), detail::integer_name<I>());
      if (!r) return std::unexpected(std::move(r.error()));
      return static_cast<I>(*r);
    } else {
      auto r =
          detail::read_unsigned(v, c, std::numeric_limits<I>::max(), detail::integer_name<I>());
      if (!r) return std::unexpected(std::move(r.error()));
      return static_cast<I>(*r);
    }
  }
  static void write(Writer& w, I i) { w.integer(i); }
};

template <Coded T>
struct Codec<std::optional<T>> {
  static Result<std::optional<T>> read(const Value& v, const ReadContext& c) {
    if (v.is_null()) return std::optional<T>();
    auto r = decode<T>(v, c);
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<T>(std::move(*r));
  }
  static void write(Writer& w, const std::optional<T>& o) {
    if (o) {
      encode(w, *o);
    } else {
      w.null();
    }
  }
};

template <Coded T>
struct Codec<std::vector<T>> {
  static Result<std::vector<T>> read(const Value& v, const ReadContext& c) {
    const Array* a = v.as_array();
    if (a == nullptr) return std::unexpected(c.fail(invalid_type(v, "a sequence"), v));
    std::vector<T> out;
    out.reserve(a->size());
    for (const Value& e : *a) {
      auto r = decode<T>(e, c);
      if (!r) return std::unexpected(c.fail(std::move(r.error()), v));
      out.push_back(std::move(*r));
    }
    return out;
  }
  static void write(Writer& w, const std::vector<T>& items) {
    w.begin_array();
    for (const T& t : items) encode(w, t);
    w.end_array();
  }
};

}  // namespace pelr::json
