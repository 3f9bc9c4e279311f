#pragma once

// `UtcTime`: an instant in UTC with nanosecond precision, and its RFC 3339
// text forms.
//
// Three writers, all in UTC with a four-digit year (a year outside 0..9999 is
// written with its sign and at least five digits):
//
//   to_rfc3339()         2025-03-01T09:15:00.250Z       event JSON, IPC results, JSON records
//   to_rfc3339_offset()  2025-03-01T09:15:00.250+00:00  time columns of the SQL tables
//   to_rfc3339_micros()  2025-03-01T09:15:00.250000Z    log lines
//
// The first two write the fraction with the fewest of 0, 3, 6 or 9 digits that
// hold the nanoseconds exactly (none for a whole second). Texts of one writer
// sort in time order, which read queries rely on when they order by a column.
//
// Two readers, both of which convert any offset to UTC and keep nine fraction
// digits (later digits are skipped, not rounded):
//
//   parse_rfc3339_strict   for stored columns: YYYY-MM-DD, then "T", "t" or a
//                          space, HH:MM:SS, an optional "." and digits, then a
//                          required offset "Z", "z" or a sign ("+", "-" or
//                          U+2212) with HH:MM. Nothing may follow.
//   parse_rfc3339_lenient  for JSON values: the same, and also an offset
//                          without its colon (+0200), "UTC" in any letter case
//                          in place of an offset, and blanks (spaces, tabs)
//                          before the offset and at the end.
//
// A text without an offset is refused by both: a time of unknown zone is not
// an instant. So is one whose offset moves it out of the years 0000-9999 in
// UTC (9999-12-31T23:59:59-23:59 is in the year 10000): the writers could not
// write it back in a form either reader takes. A refused text gives a `TimeParseError` whose message is the
// reason alone ("input is out of range"); callers put their own lead-in
// before it.
//
// Leap seconds: a seconds field of 60 is read as a leap second and written
// back as 60, so a stored text survives a read and a write unchanged. A leap
// second sorts after second 59 of its minute and before the next minute.
//
// A value type; every function may be called from any thread. `now()` reads the
// system clock directly: code whose behaviour depends on the time takes the
// injectable clock instead, so its tests need no real waiting.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr {

enum class TimeParseError {
  kPrematureEnd,      // the text stops inside the date or the time
  kInvalidCharacter,  // a character that does not belong where it stands
  kOutOfRange,        // a field outside its range (month 13, 30 February, hour 24, ...)
  kMissingOffset,     // the text stops where the offset should begin
  kTrailingInput,     // something follows the offset
};

// The calendar fields of an instant in UTC (proleptic Gregorian calendar).
struct CivilTime {
  std::int64_t year = 1970;
  int month = 1;                 // 1..12
  int day = 1;                   // 1..31
  int hour = 0;                  // 0..23
  int minute = 0;                // 0..59
  int second = 0;                // 0..60, 60 being a leap second
  std::uint32_t nanosecond = 0;  // 0..999,999,999

  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

class UtcTime {
 public:
  // 1970-01-01T00:00:00Z.
  constexpr UtcTime() = default;

  static UtcTime now();
  static UtcTime from_system(std::chrono::system_clock::time_point time);

  // The instant `seconds` + `nanos` after the Unix epoch; `nanos` beyond one
  // second carries into the seconds.
  static UtcTime from_unix(std::int64_t seconds, std::uint32_t nanos);

  // The instant of the given fields, or none when a field is out of its range
  // or the day does not exist (30 February). |year| must be at most 10^9.
  static std::optional<UtcTime> from_civil(const CivilTime& civil);

  static Result<UtcTime> parse_rfc3339_strict(std::string_view text);
  static Result<UtcTime> parse_rfc3339_lenient(std::string_view text);

  // Whole seconds since the Unix epoch (for a leap second, those of second 59
  // of its minute) and the nanoseconds within that second (0..999,999,999).
  std::int64_t unix_seconds() const { return seconds_; }
  std::uint32_t subsec_nanos() const { return nanos_ % kNanosPerSecond; }
  bool is_leap_second() const { return nanos_ >= kNanosPerSecond; }

  CivilTime civil() const;

  std::string to_rfc3339() const;
  std::string to_rfc3339_offset() const;
  std::string to_rfc3339_micros() const;

  friend constexpr bool operator==(const UtcTime&, const UtcTime&) = default;
  friend constexpr auto operator<=>(const UtcTime&, const UtcTime&) = default;

 private:
  static constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;

  constexpr UtcTime(std::int64_t seconds, std::uint32_t nanos) : seconds_(seconds), nanos_(nanos) {}

  // Declared in this order so the defaulted comparison orders by time.
  std::int64_t seconds_ = 0;
  // 0..1,999,999,999: a value of a second or more marks a leap second, held
  // as an extra second after second 59.
  std::uint32_t nanos_ = 0;
};

}  // namespace pelr
