#pragma once

// `Uuid`: the 128-bit identifier of matters, documents, tables, columns,
// drafts, sections, workflows, chat messages and events.
//
// Written in one form only: 36 characters, lower-case hexadecimal digits in
// groups of 8, 4, 4, 4 and 12 joined by "-". Read in four forms, with
// hexadecimal digits in either case:
//
//   67e55044-10b1-426f-9247-bb680e5fe0c8            hyphenated (36 characters)
//   67e5504410b1426f9247bb680e5fe0c8                32 digits, no hyphens
//   {67e55044-10b1-426f-9247-bb680e5fe0c8}          hyphenated, in braces
//   urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8   hyphenated, after "urn:uuid:"
//
// Nothing else is read: not the 32-digit form in braces or after the prefix,
// not a prefix in another letter case, not surrounding spaces. A refused text
// gives a `UuidError` whose message is the reason alone ("invalid character:
// ..."), so that readers can place it after their own lead-in, such as
// "UUID parsing failed: ".
//
// A value type: copy freely, compare, hash (`std::hash<Uuid>`), use as a map
// key. Making a version 4 id reads the operating system's random source and may
// be called from any thread.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr {

enum class UuidError {
  kInvalidCharacter,    // a character that is not a hexadecimal digit or a hyphen
  kInvalidLength,       // the wrong number of digits for the form
  kInvalidGroupCount,   // not five hyphen-separated groups where the form needs them
  kInvalidGroupLength,  // five groups, but not of 8, 4, 4, 4 and 12 digits
};

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The nil UUID, all zero.
  constexpr Uuid() = default;
  // The 16 bytes in standard order: the order of the digits in the text form.
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A fresh random (version 4, variant 1) UUID from getrandom(2). The random
  // source of a running Linux system does not fail; if it ever does, the
  // process aborts rather than hand out an id that is not random.
  static Uuid new_v4();

  // The name-based (version 5, SHA-1) UUID of `name` in `name_space`. `name` is
  // taken as raw bytes (text or binary). Same inputs, same id.
  static Uuid new_v5(const Uuid& name_space, std::string_view name);

  // Reads one of the four forms above; fails with a `UuidError` and a reason.
  static Result<Uuid> parse(std::string_view text);

  // The 36-character lower-case hyphenated form.
  std::string to_string() const;

  const Bytes& bytes() const { return bytes_; }
  bool is_nil() const { return *this == Uuid(); }
  // The version field (4 for random ids, 5 for name-based ones).
  int version() const { return bytes_[6] >> 4; }

  friend constexpr bool operator==(const Uuid&, const Uuid&) = default;
  friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace pelr

template <>
struct std::hash<pelr::Uuid> {
  std::size_t operator()(const pelr::Uuid& id) const noexcept;
};
