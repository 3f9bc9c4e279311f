/*
 * Turns parsed JSON values into strings, booleans, doubles, UUIDs, times and integers, and writes
 * UUIDs and times back as strings. A value of the wrong kind gives an invalid-type error, while
 * text that does not parse or an integer out of range gets an error of its own. Failures pass
 * through the context's fail(), which adds the place when a whole text is being read.
 */
#include "base/json/codec.h"

namespace pelr::json {

Result<std::string> Codec<std::string>::read(const Value& v, const ReadContext& c) {
  if (const std::string* s = v.as_string()) return *s;
  return std::unexpected(c.fail(invalid_type(v, "a string"), v));
}

Result<bool> Codec<bool>::read(const Value& v, const ReadContext& c) {
  if (auto b = v.as_bool()) return *b;
  return std::unexpected(c.fail(invalid_type(v, "a boolean"), v));
}

Result<double> Codec<double>::read(const Value& v, const ReadContext& c) {
  if (auto d = v.as_f64()) return *d;
  return std::unexpected(c.fail(invalid_type(v, "f64"), v));
}

Result<Uuid> Codec<Uuid>::read(const Value& v, const ReadContext& c) {
  const std::string* s = v.as_string();
  if (s == nullptr) return std::unexpected(c.fail(invalid_type(v, "a formatted UUID string"), v));
  auto id = Uuid::parse(*s);
  if (!id) {
    return std::unexpected(c.fail(data_error("UUID parsing failed: " + id.error().message()), v));
  }
  return *id;
}

void Codec<Uuid>::write(Writer& w, const Uuid& id) {
  w.string(id.to_string());
}

Result<UtcTime> Codec<UtcTime>::read(const Value& v, const ReadContext& c) {
  const std::string* s = v.as_string();
  if (s == nullptr) {
    return std::unexpected(
        c.fail(invalid_type(v, "an RFC 3339 formatted date and time string"), v));
  }
  auto t = UtcTime::parse_rfc3339_lenient(*s);
  if (!t) return std::unexpected(c.fail(data_error(t.error().message()), v));
  return *t;
}

void Codec<UtcTime>::write(Writer& w, const UtcTime& t) {
  w.string(t.to_rfc3339());
}

namespace detail {

// Works in 64 bits for every width; Codec<I> passes the limit and narrows the result, which loses
// nothing because of the check here. With max 255, 300 is an invalid value.
Result<std::uint64_t> read_unsigned(const Value& v, const ReadContext& c, std::uint64_t max,
                                    std::string_view name) {
  if (auto u = v.as_u64()) {
    if (*u <= max) return *u;
    return std::unexpected(c.fail(invalid_value(v, name), v));
  }
  // A negative integer such as -1 has the right kind but no unsigned form, so it counts as a bad
  // value, not a bad type.
  if (v.kind() == Kind::kSigned) return std::unexpected(c.fail(invalid_value(v, name), v));
  return std::unexpected(c.fail(invalid_type(v, name), v));
}

Result<std::int64_t> read_signed(const Value& v, const ReadContext& c, std::int64_t min,
                                 std::int64_t max, std::string_view name) {
  if (v.is_integer()) {
    auto i = v.as_i64();
    // An integer too large for 64 signed bits leaves `i` empty and fails like one outside the
    // limits.
    if (i && *i >= min && *i <= max) return *i;
    return std::unexpected(c.fail(invalid_value(v, name), v));
  }
  return std::unexpected(c.fail(invalid_type(v, name), v));
}

}  // namespace detail
}  // namespace pelr::json
