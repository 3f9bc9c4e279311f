#pragma once

// The text parser behind parse() and the tagged-enum reader: a cursor over one
// text with the syntax rules and messages of reader.h. Internal to base/json
// (the tagged reader drives objects member by member so it can read a tag
// when it meets it); other code uses parse() or read_text().

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/result.h"

namespace pelr::json::detail {

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  std::size_t offset() const { return i_; }

  // Skips whitespace; the next byte, or -1 at the end of the text.
  int peek_nonspace();
  void eat() { ++i_; }

  // One whole value (whitespace before it skipped), nesting checked.
  Result<Value> value();
  // The rest of a string whose opening quote was eaten.
  Result<std::string> string_body();

  // Calls on_member(std::string key, Position key_end) for each member of an
  // object whose "{" was eaten (the callback reads the value after the colon,
  // already eaten), then eats the "}".
  template <class OnMember>
  Result<void> members(OnMember&& on_member);
  // Calls on_element(std::size_t index) for each element of an array whose
  // "[" was eaten (the callback reads the element), then eats the "]".
  template <class OnElement>
  Result<void> elements(OnElement&& on_element);

  // Nesting: enter() before eating "[" or "{", leave() after the closing one.
  Result<void> enter();
  void leave() { --depth_; }

  // Where the last eaten byte stands (the end of the value just read).
  Position here() const { return Position{line_, static_cast<std::uint32_t>(i_ - line_start_)}; }
  // Syntax errors placed after the last eaten byte, or at the next byte.
  Error error(std::string_view message) const;
  Error peek_error(std::string_view message) const;
  // A syntax error placed before byte `index` (the column counts bytes up to it).
  Error error_at(std::size_t index, std::string_view message) const;

 private:
  Result<Value> scalar_or_container(int c);
  Result<Value> number(bool negative);
  Result<void> ident(std::string_view rest);
  Result<void> colon();
  Result<unsigned> hex4();
  Result<void> escape(std::string& out);
  Error at_index(std::string_view message, std::size_t index) const;

  std::string_view s_;
  std::size_t i_ = 0;
  std::uint32_t line_ = 1;
  std::size_t line_start_ = 0;
  int depth_ = 0;
};

template <class OnMember>
Result<void> Parser::members(OnMember&& on_member) {
  bool first = true;
  for (;;) {
    int c = peek_nonspace();
    if (c == '}') {
      eat();
      return {};
    }
    if (c == ',' && !first) {
      eat();
      c = peek_nonspace();
      if (c == '}') return std::unexpected(peek_error("trailing comma"));
      if (c < 0) return std::unexpected(peek_error("EOF while parsing a value"));
    } else if (c < 0) {
      return std::unexpected(peek_error("EOF while parsing an object"));
    } else if (!first) {
      return std::unexpected(peek_error("expected `,` or `}`"));
    }
    first = false;
    if (c != '"') return std::unexpected(peek_error("key must be a string"));
    eat();
    auto key = string_body();
    if (!key) return std::unexpected(std::move(key.error()));
    Position key_end = here();
    if (auto ok = colon(); !ok) return ok;
    if (auto ok = on_member(std::move(*key), key_end); !ok) return ok;
  }
}

template <class OnElement>
Result<void> Parser::elements(OnElement&& on_element) {
  std::size_t index = 0;
  for (;;) {
    int c = peek_nonspace();
    if (c == ']') {
      eat();
      return {};
    }
    if (c == ',' && index > 0) {
      eat();
      c = peek_nonspace();
      if (c == ']') return std::unexpected(peek_error("trailing comma"));
      if (c < 0) return std::unexpected(peek_error("EOF while parsing a value"));
    } else if (c < 0) {
      return std::unexpected(peek_error("EOF while parsing a list"));
    } else if (index > 0) {
      return std::unexpected(peek_error("expected `,` or `]`"));
    }
    if (auto ok = on_element(index); !ok) return ok;
    ++index;
  }
}

}  // namespace pelr::json::detail
