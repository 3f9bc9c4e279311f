#pragma once

// `Value`: one parsed or hand-built JSON value.
//
// What it keeps that most JSON trees lose, because the readers of this system
// depend on it:
//   - objects are vectors of members in text order, and a key may occur more
//     than once, so record readers can refuse a duplicate instead of silently
//     keeping the last one;
//   - integers are exact: a non-negative integer is `kUnsigned` (the full
//     uint64 range), a negative one `kSigned` (the full int64 range); only a
//     number written with a fraction or an exponent, or one outside both
//     ranges, is `kFloat`. "-0" is a float, like every negative that no int64
//     holds;
//   - `position()` tells where a parsed value ends in its text, so readers
//     that report places can name it.
//
// Building values in code:
//
//   json::Value v = json::Object{{"type", "closed"}, {"count", 3}, {"tags", json::Array{"a"}}};
//   const std::string* t = v.get("type").as_string();   // "closed"
//   std::optional<std::uint64_t> n = v.get("count").as_u64();   // 3
//   v.get("missing").get("deeper").is_null();            // true: get() never fails
//
// A value type: copying copies the tree. Not synchronised: share a value
// between threads only for reading.

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelr::json {

// A place in a text: line and column count from 1 (the column in bytes). A
// default Position (line 0) is unknown: the value was not read from a text.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  bool known() const { return line != 0; }
  friend bool operator==(const Position&, const Position&) = default;
};

enum class Kind : std::uint8_t {
  kNull,
  kBool,
  kUnsigned,
  kSigned,
  kFloat,
  kString,
  kArray,
  kObject
};

class Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;

class Value {
 public:
  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  // Any integer type; non-negative values are stored as kUnsigned.
  template <std::integral I>
  requires(!std::same_as<I, bool>) Value(I i) {
    if constexpr (std::is_signed_v<I>) {
      if (i < 0) {
        data_ = static_cast<std::int64_t>(i);
        return;
      }
    }
    data_ = static_cast<std::uint64_t>(i);
  }
  Value(double d) : data_(d) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::kNull; }
  bool is_bool() const { return kind() == Kind::kBool; }
  bool is_string() const { return kind() == Kind::kString; }
  bool is_array() const { return kind() == Kind::kArray; }
  bool is_object() const { return kind() == Kind::kObject; }
  // kUnsigned or kSigned.
  bool is_integer() const { return kind() == Kind::kUnsigned || kind() == Kind::kSigned; }
  bool is_number() const { return is_integer() || kind() == Kind::kFloat; }

  // Checked access: empty (or null) when the value is of another kind.
  std::optional<bool> as_bool() const;
  // An integer that fits uint64 / int64; never a float, even 5.0.
  std::optional<std::uint64_t> as_u64() const;
  std::optional<std::int64_t> as_i64() const;
  // Any number, integers converted (possibly rounded).
  std::optional<double> as_f64() const;
  const std::string* as_string() const { return std::get_if<std::string>(&data_); }
  const Array* as_array() const { return std::get_if<Array>(&data_); }
  const Object* as_object() const { return std::get_if<Object>(&data_); }
  std::string* as_string() { return std::get_if<std::string>(&data_); }
  Array* as_array() { return std::get_if<Array>(&data_); }
  Object* as_object() { return std::get_if<Object>(&data_); }

  // The first member named `key` of an object; null for a missing key or a
  // value that is not an object.
  const Value* find(std::string_view key) const;
  // Like find(), but a missing member reads as a shared null value, so lookups
  // chain: body.get("error").get("message").as_string().
  const Value& get(std::string_view key) const;

  // Where the value ends in the text it was parsed from (its last character);
  // unknown for values built in code.
  Position position() const { return position_; }
  void set_position(Position p) { position_ = p; }

  // Same kind and content, object members compared in order; positions are
  // not compared. kUnsigned 1 and kFloat 1.0 differ.
  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array,
               Object>
      data_;
  Position position_;
};

struct Member {
  std::string key;
  Value value;

  friend bool operator==(const Member&, const Member&) = default;
};

}  // namespace pelr::json
