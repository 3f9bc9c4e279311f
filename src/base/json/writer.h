#pragma once

// Writing JSON text. Compact by default: no whitespace at all, members in the
// order they are written (so records come out in their declared order).
//
// Strings (keys included) are escaped exactly so: `"` and `\` as \" and \\;
// U+0008, U+0009, U+000A, U+000C, U+000D as \b \t \n \f \r; every other
// character below U+0020 as \u00xx with lower-case hex (U+001F -> \u001f).
// Everything else, U+007F, "/" and all non-ASCII included, is written as its
// UTF-8 bytes. A string that is not valid UTF-8 has each ill-formed sequence
// replaced by U+FFFD, so the output always reads back.
//
// Numbers: integers in plain decimal; a double in its shortest round-trip
// form, always with a fraction or an exponent (1.0, 0.25, 1e300, 1.5e-7);
// NaN and infinities as null.
//
// Streaming use (commas are placed for you):
//
//   json::Writer w;
//   w.begin_object();
//   w.key("type"); w.string("closed");
//   w.key("count"); w.integer(3);
//   w.end_object();
//   w.text()   // {"type":"closed","count":3}
//
// or `json::write(value)` for a whole `Value` (or any type with a codec, see
// codec.h). `Style::kPretty` writes each member and element on its own line,
// indented two spaces per level, "key": value, empty containers as [] and {}.
//
// Writing cannot fail. Not thread-safe: one writer per thread.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pelr::json {

enum class Style { kCompact, kPretty };

class Writer {
 public:
  explicit Writer(Style style = Style::kCompact) : style_(style) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next member; must be followed by exactly one value.
  void key(std::string_view k);

  void null();
  void boolean(bool b);
  template <std::integral I>
  requires(!std::same_as<I, bool>) void integer(I i) {
    if constexpr (std::is_signed_v<I>) {
      if (i < 0) return signed_integer(i);
    }
    unsigned_integer(static_cast<std::uint64_t>(i));
  }
  void number(double d);
  void string(std::string_view s);
  void value(const Value& v);

  // Makes room for `bytes` of text in all, so a writer that knows about how
  // much it will write grows its text once.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void signed_integer(std::int64_t i);
  void unsigned_integer(std::uint64_t u);

  struct Level {
    bool empty;  // nothing written in this array or object yet
  };
  Style style_;
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// The whole of `v` as text, written into one allocation of its size.
std::string write(const Value& v, Style style = Style::kCompact);

// Appends `s` as a quoted JSON string with the escaping above.
void append_quoted(std::string& out, std::string_view s);

// The text form of a double used by the writer and by error messages
// ("1.0", "1e300", "-0.0"); `d` must be finite.
std::string format_double(double d);

}  // namespace pelr::json
