/*
 * Parses JSON text by recursive descent over a single cursor, i_. value() skips whitespace and
 * chooses by the next byte; arrays and objects come back to value() for each child through the
 * callbacks of elements() and members(). The first failure is returned at once, with cursor and
 * depth left where they were, so a Parser must not be used further after an error. Places of
 * values come from the running line_ and line_start_, while those of errors are recounted from the
 * text. parse() finally requires that nothing but whitespace follows the value.
 */
#include "base/json/reader.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/json/codec.h"
#include "base/json/parser.h"
#include "base/unicode.h"

namespace pelr::json {
namespace detail {
namespace {

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Error Parser::error_at(std::size_t index, std::string_view message) const {
  return at_index(message, index);
}

Error Parser::at_index(std::string_view message, std::size_t index) const {
  std::size_t line_start = 0;
  std::uint32_t line = 1;
  for (std::size_t k = 0; k < index; ++k) {
    if (s_[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  return Error(JsonError::kSyntax,
               fmt::format("{} at line {} column {}", message, line, index - line_start),
               Position{line, static_cast<std::uint32_t>(index - line_start)});
}

Error Parser::error(std::string_view message) const {
  return at_index(message, i_);
}

Error Parser::peek_error(std::string_view message) const {
  // Counts the next byte as if it were eaten, so the column is that of the offending byte. At the
  // end of the text there is none, and the clamp keeps the index in range: "[" alone reports
  // column 1.
  return at_index(message, std::min(s_.size(), i_ + 1));
}

int Parser::peek_nonspace() {
  while (i_ < s_.size()) {
    char c = s_[i_];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i_;
    } else if (c == '\n') {
      ++i_;
      ++line_;
      // Line tracking happens only here, which suffices because a raw newline inside a string is
      // refused. With line_start_ at the first byte of the line, here() yields a column counted
      // from 1.
      line_start_ = i_;
    } else {
      // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would look like the -1
      // that marks the end.
      return static_cast<unsigned char>(c);
    }
  }
  return -1;
}

Result<void> Parser::enter() {
  // The bracket is not eaten yet, so peek_error() points at it. The limit also bounds how deep
  // value() can recurse on the stack.
  if (depth_ == kMaxDepth) return std::unexpected(peek_error("recursion limit exceeded"));
  ++depth_;
  return {};
}

Result<void> Parser::colon() {
  int c = peek_nonspace();
  if (c == ':') {
    eat();
    return {};
  }
  if (c < 0) return std::unexpected(peek_error("EOF while parsing an object"));
  return std::unexpected(peek_error("expected `:`"));
}

// Each byte is eaten before it is compared, so the column includes the wrong one: "nux" fails at
// column 3. Bytes after the word are left to the caller, so "nullx" gets past this point.
Result<void> Parser::ident(std::string_view rest) {
  for (char expected : rest) {
    if (i_ == s_.size()) return std::unexpected(error("EOF while parsing a value"));
    char c = s_[i_++];
    if (c != expected) return std::unexpected(error("expected ident"));
  }
  return {};
}

Result<Value> Parser::value() {
  int c = peek_nonspace();
  auto v = scalar_or_container(c);
  // Set after reading, so a container is placed at its closing bracket; its children got their
  // places in their own value() calls.
  if (v) v->set_position(here());
  return v;
}

Result<Value> Parser::scalar_or_container(int c) {
  switch (c) {
    case -1:
      return std::unexpected(peek_error("EOF while parsing a value"));
    case 'n':
      eat();
      if (auto ok = ident("ull"); !ok) return std::unexpected(std::move(ok.error()));
      return Value();
    case 't':
      eat();
      if (auto ok = ident("rue"); !ok) return std::unexpected(std::move(ok.error()));
      return Value(true);
    case 'f':
      eat();
      if (auto ok = ident("alse"); !ok) return std::unexpected(std::move(ok.error()));
      return Value(false);
    case '-':
      eat();
      return number(true);
    case '"': {
      eat();
      auto s = string_body();
      if (!s) return std::unexpected(std::move(s.error()));
      return Value(std::move(*s));
    }
    case '[': {
      if (auto ok = enter(); !ok) return std::unexpected(std::move(ok.error()));
      eat();
      Array items;
      auto ok = elements([&](std::size_t) -> Result<void> {
        auto item = value();
        if (!item) return std::unexpected(std::move(item.error()));
        items.push_back(std::move(*item));
        return {};
      });
      if (!ok) return std::unexpected(std::move(ok.error()));
      leave();
      return Value(std::move(items));
    }
    case '{': {
      if (auto ok = enter(); !ok) return std::unexpected(std::move(ok.error()));
      eat();
      Object members_out;
      auto ok = members([&](std::string key, Position) -> Result<void> {
        auto item = value();
        if (!item) return std::unexpected(std::move(item.error()));
        members_out.push_back(Member{std::move(key), std::move(*item)});
        return {};
      });
      if (!ok) return std::unexpected(std::move(ok.error()));
      leave();
      return Value(std::move(members_out));
    }
    default:
      if (is_digit(c)) return number(false);
      return std::unexpected(peek_error("expected value"));
  }
}

// Integers that fit are kept exact: non-negative as uint64, negative as
// int64. Everything else (fraction, exponent, too large, "-0") is a double.
Result<Value> Parser::number(bool negative) {
  // The caller has eaten a minus but not a first digit, so this makes the range for from_chars
  // start at the sign when there is one.
  const std::size_t start = negative ? i_ - 1 : i_;
  if (i_ == s_.size()) return std::unexpected(error("EOF while parsing a value"));
  char first = s_[i_++];
  if (!is_digit(static_cast<unsigned char>(first))) return std::unexpected(error("invalid number"));
  std::uint64_t significand = static_cast<std::uint64_t>(first - '0');
  bool overflow = false;
  // A leading zero must stand alone before any fraction or exponent: "0.5" is read, "01" is
  // refused.
  if (first == '0') {
    if (i_ < s_.size() && is_digit(static_cast<unsigned char>(s_[i_]))) {
      return std::unexpected(peek_error("invalid number"));
    }
  } else {
    while (i_ < s_.size() && is_digit(static_cast<unsigned char>(s_[i_]))) {
      auto digit = static_cast<std::uint64_t>(s_[i_] - '0');
      // Tests before multiplying, so the sum cannot wrap. At 1844674407370955161 a further 5 still
      // fits and gives the uint64 maximum, while a 6 sets overflow. From then on the loop only
      // moves the cursor, and the number is read as a double.
      if (significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
      if (!overflow) significand = significand * 10 + digit;
      ++i_;
    }
  }
  bool is_float = overflow;
  if (i_ < s_.size() && s_[i_] == '.') {
    is_float = true;
    ++i_;
    if (i_ == s_.size()) return std::unexpected(peek_error("EOF while parsing a value"));
    if (!is_digit(static_cast<unsigned char>(s_[i_]))) {
      return std::unexpected(peek_error("invalid number"));
    }
    while (i_ < s_.size() && is_digit(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
    is_float = true;
    ++i_;
    if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
    if (i_ == s_.size()) return std::unexpected(error("EOF while parsing a value"));
    if (!is_digit(static_cast<unsigned char>(s_[i_++]))) {
      return std::unexpected(error("invalid number"));
    }
    while (i_ < s_.size() && is_digit(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  if (!is_float) {
    if (!negative) return Value(significand);
    // The magnitude may reach 2^63, one more than the int64 maximum. Unsigned subtraction from 0
    // followed by the cast gives -5 for 5 and the int64 minimum for 2^63. Zero and larger
    // magnitudes fall through to the double, which keeps the sign of "-0".
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (significand != 0 && significand <= kMinMagnitude) {
      return Value(static_cast<std::int64_t>(0 - significand));
    }
  }
  double d = 0;
  auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + i_, d);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports underflow and overflow alike; strtod tells them
    // apart (underflow reads as zero, like every other JSON reader).
    std::string copy(s_.substr(start, i_ - start));
    // strtod needs a terminated string, hence the copy. "1e400" becomes infinite and is refused,
    // "1e-400" becomes 0.
    d = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(d)) return std::unexpected(error("number out of range"));
  } else if (ec != std::errc() || end != s_.data() + i_) {
    return std::unexpected(error("invalid number"));
  }
  return Value(d);
}

Result<unsigned> Parser::hex4() {
  // i_ never passes the end, so the subtraction cannot wrap. Moving the cursor to the end places
  // the error there.
  if (s_.size() - i_ < 4) {
    i_ = s_.size();
    return std::unexpected(error("EOF while parsing a string"));
  }
  unsigned n = 0;
  for (int k = 0; k < 4; ++k) {
    int h = hex_value(static_cast<unsigned char>(s_[i_++]));
    if (h < 0) return std::unexpected(error("invalid escape"));
    n = (n << 4) | static_cast<unsigned>(h);
  }
  return n;
}

Result<void> Parser::escape(std::string& out) {
  if (i_ == s_.size()) return std::unexpected(error("EOF while parsing a string"));
  char c = s_[i_++];
  switch (c) {
    case '"':
      out.push_back('"');
      return {};
    case '\\':
      out.push_back('\\');
      return {};
    case '/':
      out.push_back('/');
      return {};
    case 'b':
      out.push_back('\b');
      return {};
    case 'f':
      out.push_back('\f');
      return {};
    case 'n':
      out.push_back('\n');
      return {};
    case 'r':
      out.push_back('\r');
      return {};
    case 't':
      out.push_back('\t');
      return {};
    case 'u':
      break;
    default:
      return std::unexpected(error("invalid escape"));
  }
  auto n1 = hex4();
  if (!n1) return std::unexpected(std::move(n1.error()));
  if (*n1 >= 0xDC00 && *n1 <= 0xDFFF) {
    return std::unexpected(error("lone leading surrogate in hex escape"));
  }
  if (*n1 < 0xD800 || *n1 > 0xDBFF) {
    base::append_utf8(out, *n1);
    return {};
  }
  for (char expected : {'\\', 'u'}) {
    if (i_ == s_.size()) return std::unexpected(error("EOF while parsing a string"));
    if (s_[i_++] != expected) return std::unexpected(error("unexpected end of hex escape"));
  }
  auto n2 = hex4();
  if (!n2) return std::unexpected(std::move(n2.error()));
  if (*n2 < 0xDC00 || *n2 > 0xDFFF) {
    return std::unexpected(error("lone leading surrogate in hex escape"));
  }
  base::append_utf8(out, 0x10000 + (((*n1 - 0xD800) << 10) | (*n2 - 0xDC00)));
  return {};
}

Result<std::string> Parser::string_body() {
  std::string out;
  for (;;) {
    // Plain ASCII is gathered into a run and appended in one go; the run stops at a quote, a
    // backslash, a control byte or a byte outside ASCII.
    std::size_t run = i_;
    while (run < s_.size()) {
      auto b = static_cast<unsigned char>(s_[run]);
      if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
      ++run;
    }
    out.append(s_.data() + i_, run - i_);
    i_ = run;
    if (i_ == s_.size()) return std::unexpected(error("EOF while parsing a string"));
    auto b = static_cast<unsigned char>(s_[i_]);
    if (b == '"') {
      ++i_;
      return out;
    }
    if (b == '\\') {
      ++i_;
      if (auto ok = escape(out); !ok) return std::unexpected(std::move(ok.error()));
    } else if (b < 0x20) {
      ++i_;
      return std::unexpected(
          error("control character (\\u0000-\\u001F) found while parsing a string"));
    } else {
      // A valid sequence is copied byte for byte. For an invalid one the cursor moves one byte, so
      // that the column counts the bad byte.
      base::DecodedChar d = base::decode_utf8_at(s_, i_);
      if (!d.valid) {
        ++i_;
        return std::unexpected(error("invalid unicode code point"));
      }
      out.append(s_.data() + i_, d.size);
      i_ += d.size;
    }
  }
}

// Reads one value and leaves the rest of the text unexamined; `end` is the offset just past the
// value, before any whitespace.
Result<Prefix> parse_prefix(std::string_view text) {
  Parser p(text);
  auto v = p.value();
  if (!v) return std::unexpected(std::move(v.error()));
  return Prefix{std::move(*v), p.offset()};
}

Result<void> expect_end(std::string_view text, std::size_t offset) {
  while (offset < text.size()) {
    char c = text[offset];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++offset;
  }
  if (offset == text.size()) return {};
  // This Parser only lends its text to error_at(), which needs no cursor; the +1 makes the column
  // that of the first stray byte.
  return std::unexpected(Parser(text).error_at(offset + 1, "trailing characters"));
}

}  // namespace detail

Result<Value> parse(std::string_view text) {
  auto prefix = detail::parse_prefix(text);
  if (!prefix) return std::unexpected(std::move(prefix.error()));
  if (auto end = detail::expect_end(text, prefix->end); !end) {
    return std::unexpected(std::move(end.error()));
  }
  return std::move(prefix->value);
}

}  // namespace pelr::json
