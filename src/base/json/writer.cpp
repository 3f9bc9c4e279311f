#include "base/json/writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/unicode.h"

namespace pelr::json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The bytes a string may carry as they are: printable ASCII other than the
// quote and the backslash. One look-up per byte, since answers of megabytes
// (a roster of thousands of matters) are mostly such bytes.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x80; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
  return plain;
}();

// The bytes each byte of a string takes once written: 1 as it is, 2 for the
// short escapes, 6 for \u00xx. A byte of a multi-byte character counts 1,
// as a well-formed one is copied; an ill-formed sequence is written wider
// (U+FFFD), which only makes the size below an underestimate.
constexpr std::array<std::uint8_t, 256> kWrittenWidth = [] {
  std::array<std::uint8_t, 256> width{};
  for (int b = 0; b < 256; ++b) {
    const auto i = static_cast<std::size_t>(b);
    if (kPlainBytes[i] || b >= 0x80) {
      width[i] = 1;
    } else if (b == '"' || b == '\\' || b == '\b' || b == '\t' || b == '\n' || b == '\f' ||
               b == '\r') {
      width[i] = 2;
    } else {
      width[i] = 6;
    }
  }
  return width;
}();

std::size_t quoted_size(std::string_view s) {
  std::size_t size = 2;
  for (char c : s) size += kWrittenWidth[static_cast<unsigned char>(c)];
  return size;
}

std::size_t decimal_digits(std::uint64_t u) {
  std::size_t digits = 1;
  while (u >= 10) {
    u /= 10;
    ++digits;
  }
  return digits;
}

// The longest text a double can take ("-2.2250738585072014e-308").
constexpr std::size_t kLongestDouble = 24;

// How many bytes the writer puts down for `v` when `depth` containers are
// open around it: exact, except that a double counts at its longest and an
// ill-formed string at its well-formed length.
std::size_t written_size(const Value& v, Style style, std::size_t depth) {
  const bool pretty = style == Style::kPretty;
  // What precedes the n-th item of a container: a comma after the first, and
  // in the pretty style a line break and the item's indent.
  const auto item_lead = [&](std::size_t n) {
    return (n > 0 ? 1 : 0) + (pretty ? 1 + (depth + 1) * 2 : 0);
  };
  const auto closing = [&](bool empty) { return 1 + (pretty && !empty ? 1 + depth * 2 : 0); };
  switch (v.kind()) {
    case Kind::kNull:
      return 4;
    case Kind::kBool:
      return *v.as_bool() ? 4 : 5;
    case Kind::kUnsigned:
      return decimal_digits(*v.as_u64());
    case Kind::kSigned: {
      const std::int64_t i = *v.as_i64();
      return i < 0 ? 1 + decimal_digits(0 - static_cast<std::uint64_t>(i))
                   : decimal_digits(static_cast<std::uint64_t>(i));
    }
    case Kind::kFloat:
      return kLongestDouble;
    case Kind::kString:
      return quoted_size(*v.as_string());
    case Kind::kArray: {
      const Array& items = *v.as_array();
      std::size_t size = 1 + closing(items.empty());
      for (std::size_t n = 0; n < items.size(); ++n) {
        size += item_lead(n) + written_size(items[n], style, depth + 1);
      }
      return size;
    }
    case Kind::kObject: {
      const Object& members = *v.as_object();
      std::size_t size = 1 + closing(members.empty());
      for (std::size_t n = 0; n < members.size(); ++n) {
        size += item_lead(n) + quoted_size(members[n].key) + (pretty ? 2 : 1) +
                written_size(members[n].value, style, depth + 1);
      }
      return size;
    }
  }
  return 0;
}

}  // namespace

void append_quoted(std::string& out, std::string_view s) {
  out.push_back('"');
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t run = i;
    while (run < s.size() && kPlainBytes[static_cast<unsigned char>(s[run])]) ++run;
    out.append(s.data() + i, run - i);
    i = run;
    if (i == s.size()) break;
    auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x80) {
      base::DecodedChar d = base::decode_utf8_at(s, i);
      if (d.valid) {
        out.append(s.data() + i, d.size);
      } else {
        base::append_utf8(out, base::kReplacementCharacter);
      }
      i += d.size;
      continue;
    }
    ++i;
    switch (b) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\r':
        out.append("\\r");
        break;
      default:
        out.append("\\u00");
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
  }
  out.push_back('"');
}

// The shortest digits that read back as `d`, laid out as JSON numbers are
// usually printed: plain decimals with ".0" for whole values from 1e-5 up to
// 1e16, an exponent beyond ("1e16", "1.5e-7").
std::string format_double(double d) {
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const int length = static_cast<int>(digits.size());
  const int k = exponent - (length - 1);  // exponent of the last digit
  const int kk = length + k;              // 10^(kk-1) <= |d| < 10^kk
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (style_ == Style::kPretty) {
    out_.push_back('\n');
    out_.append(levels_.size() * 2, ' ');
  }
}

void Writer::open(char bracket) {
  before_value();
  out_.push_back(bracket);
  levels_.push_back({true});
}

void Writer::close(char bracket) {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (style_ == Style::kPretty && !empty) {
    out_.push_back('\n');
    out_.append(levels_.size() * 2, ' ');
  }
  out_.push_back(bracket);
}

void Writer::begin_object() {
  open('{');
}
void Writer::end_object() {
  close('}');
}
void Writer::begin_array() {
  open('[');
}
void Writer::end_array() {
  close(']');
}

void Writer::key(std::string_view k) {
  before_value();
  append_quoted(out_, k);
  out_.push_back(':');
  if (style_ == Style::kPretty) out_.push_back(' ');
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_.append("null");
}

void Writer::boolean(bool b) {
  before_value();
  out_.append(b ? "true" : "false");
}

void Writer::signed_integer(std::int64_t i) {
  before_value();
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
  out_.append(buf, end);
}

void Writer::unsigned_integer(std::uint64_t u) {
  before_value();
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, u);
  out_.append(buf, end);
}

void Writer::number(double d) {
  if (!std::isfinite(d)) return null();
  before_value();
  out_.append(format_double(d));
}

void Writer::string(std::string_view s) {
  before_value();
  append_quoted(out_, s);
}

void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Kind::kNull:
      return null();
    case Kind::kBool:
      return boolean(*v.as_bool());
    case Kind::kUnsigned:
      return integer(*v.as_u64());
    case Kind::kSigned:
      return integer(*v.as_i64());
    case Kind::kFloat:
      return number(*v.as_f64());
    case Kind::kString:
      return string(*v.as_string());
    case Kind::kArray:
      begin_array();
      for (const Value& item : *v.as_array()) value(item);
      return end_array();
    case Kind::kObject:
      begin_object();
      for (const Member& m : *v.as_object()) {
        key(m.key);
        value(m.value);
      }
      return end_object();
  }
}

std::string write(const Value& v, Style style) {
  Writer w(style);
  // One allocation of the whole text: growing a string of megabytes by
  // doubling copies it again at each step and touches twice its pages, which
  // in a fresh process (every page new to it) costs more than the writing.
  w.reserve(written_size(v, style, 0));
  w.value(v);
  return w.take();
}

}  // namespace pelr::json
