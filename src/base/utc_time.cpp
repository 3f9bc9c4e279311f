/*
 * Converts between Unix seconds and calendar fields, and builds the RFC 3339 writers and readers
 * on those conversions. The writers take the fields from civil(), format date and time in one
 * shared function, then add a fraction and a UTC suffix. Reading goes the other way: Rfc3339Reader
 * collects fields, from_civil checks their ranges, and the offset is subtracted last. A leap
 * second is carried between these steps as second 59 with a billion or more nanoseconds, which
 * from_civil sets and civil() turns back into 60.
 */
#include "base/utc_time.h"

#include <fmt/format.h>

#include <cstdlib>
#include <iterator>
#include <utility>

namespace pelr {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
// Keeps the seconds within 64 bits: a billion years is about 3.2e16 seconds, against a limit of
// about 9.2e18.
constexpr std::int64_t kMaxYear = 1'000'000'000;
constexpr std::string_view kUnicodeMinus = "\u2212";

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the
// era-based algorithms of H. Hinnant's "chrono-compatible low-level date
// algorithms"), exact for every date whose day count fits in 64 bits.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last in its year.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are moved down first to round toward the
  // earlier era: year -1 gives -400 / 400 = -1.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<std::int64_t>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
  // 61 for May.
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146,097 days, and 719,468 days lie between 0000-03-01 and 1970-01-01.
  // For 2000-03-01 this gives 5 * 146,097 - 719,468 = 11,017.
  return era * 146'097 + day_of_era - 719'468;
}

void civil_from_days(std::int64_t days, CivilTime& out) {
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const std::int64_t day_of_era = days - era * 146'097;
  // Takes the leap days out so that dividing by 365 finds the year. On the last day of an era,
  // 146,096 - 100 + 4 - 1 = 145,999, which gives year 399 and not 400.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Inverts the month formula of days_from_civil: day 31 gives 157 / 153 = 1, April, and the line
  // below makes it the first of the month.
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  out.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  out.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  // January and February go back to the calendar year they belong to, undoing the shift to
  // March-based years.
  out.year = year_of_era + era * 400 + (out.month <= 2);
}

bool is_leap_year(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// month indexes the table, so it must already be known to lie in 1..12.
int days_in_month(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// The date and time of day, without fraction or offset.
// Appends `value` in exactly `width` digits, zero-padded; `value` must have no
// more digits than that. Written out by hand: every listing writes two times
// per row, and a formatting call per field cost more than the rest of a row.
void append_padded(std::string& out, std::uint32_t value, int width) {
  // width may be at most 9, the size of this buffer. Digits are filled in from the right, which
  // leaves zeros in front of a short value.
  char digits[9];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

std::string format_seconds(const CivilTime& c) {
  std::string out;
  out.reserve(40);
  if (c.year >= 0 && c.year <= 9999) {
    append_padded(out, static_cast<std::uint32_t>(c.year), 4);
  } else {
    // The width of six includes the sign: year 10000 is written +10000 and year -1 as -00001.
    fmt::format_to(std::back_inserter(out), "{:+06}", c.year);
  }
  const std::pair<char, int> fields[] = {
      {'-', c.month}, {'-', c.day}, {'T', c.hour}, {':', c.minute}, {':', c.second}};
  for (const auto& [separator, value] : fields) {
    out.push_back(separator);
    append_padded(out, static_cast<std::uint32_t>(value), 2);
  }
  return out;
}

void append_shortest_fraction(std::string& out, std::uint32_t nanos) {
  if (nanos == 0) return;
  out.push_back('.');
  // The coarsest unit is tried first: 250,000,000 gives .250, while 250,000 is no whole number of
  // milliseconds and gives .000250.
  if (nanos % 1'000'000 == 0) {
    append_padded(out, nanos / 1'000'000, 3);
  } else if (nanos % 1'000 == 0) {
    append_padded(out, nanos / 1'000, 6);
  } else {
    append_padded(out, nanos, 9);
  }
}

std::unexpected<Error> parse_failure(TimeParseError kind) {
  switch (kind) {
    case TimeParseError::kPrematureEnd:
      return fail(kind, "premature end of input");
    case TimeParseError::kInvalidCharacter:
      return fail(kind, "input contains invalid characters");
    case TimeParseError::kOutOfRange:
      return fail(kind, "input is out of range");
    case TimeParseError::kMissingOffset:
      return fail(kind, "input has no UTC offset (such as Z or +00:00)");
    case TimeParseError::kTrailingInput:
      return fail(kind, "trailing input");
  }
  // Reached only by a value that is none of the enumerators.
  std::abort();
}

// Reads an RFC 3339 text left to right. The two readers share everything up to
// the offset.
class Rfc3339Reader {
 public:
  explicit Rfc3339Reader(std::string_view text) : text_(text) {}

  Result<UtcTime> read(bool lenient) {
    CivilTime local;
    // The chain stops at the first part that fails, and error_ then holds its reason. Only the
    // shape is checked here; ranges wait for from_civil, so 2025-13-01T00:00:00 without an offset
    // is reported as a missing offset, not as out of range.
    if (!digits(4, local.year) || !literal('-') || !digits(2, local.month) || !literal('-') ||
        !digits(2, local.day) || !separator() || !digits(2, local.hour) || !literal(':') ||
        !digits(2, local.minute) || !literal(':') || !digits(2, local.second) ||
        !fraction(local.nanosecond)) {
      return parse_failure(error_);
    }
    if (lenient) skip_blanks();
    // Must come before offset(), which looks at the first remaining character without testing for
    // the end.
    if (at_end()) return parse_failure(TimeParseError::kMissingOffset);
    std::int64_t offset_seconds = 0;
    if (!offset(lenient, offset_seconds)) return parse_failure(error_);
    if (lenient) skip_blanks();
    if (!at_end()) return parse_failure(TimeParseError::kTrailingInput);

    // The local fields are converted as if they were UTC; shifted() then corrects the result by
    // the offset.
    const std::optional<UtcTime> instant = UtcTime::from_civil(local);
    if (!instant) return parse_failure(TimeParseError::kOutOfRange);
    // The writers give four-digit years only: an instant that an offset moves
    // out of 0000-9999 in UTC could be read once but never read back.
    const UtcTime utc = shifted(*instant, offset_seconds);
    const std::int64_t year = utc.civil().year;
    if (year < 0 || year > 9999) return parse_failure(TimeParseError::kOutOfRange);
    return utc;
  }

 private:
  static UtcTime shifted(const UtcTime& local, std::int64_t offset_seconds) {
    // A leap second keeps its extra second through the shift.
    const std::uint32_t nanos = local.subsec_nanos();
    // A positive offset is ahead of UTC and is therefore subtracted: 09:15+02:00 is 07:15Z.
    const UtcTime utc = UtcTime::from_unix(local.unix_seconds() - offset_seconds, nanos);
    if (!local.is_leap_second()) return utc;
    // from_unix got only the nanoseconds below one second, so the leap mark has to be set again.
    // Offsets are whole minutes, which leaves the instant on second 59: 00:59:60+01:00 becomes
    // 23:59:60Z of the day before. The dereference relies on from_civil accepting second 60 in any
    // minute.
    CivilTime fields = utc.civil();
    fields.second = 60;
    return *UtcTime::from_civil(fields);
  }

  bool at_end() const { return pos_ >= text_.size(); }

  // Returns false so that a failing step can record its reason and end the caller's chain in one
  // statement.
  bool stop(TimeParseError error) {
    error_ = error;
    return false;
  }

  bool next_is_digit() const { return !at_end() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

  // Reads exactly count digits; fewer is an error, and a further digit is left for the next step
  // to refuse.
  template <class Int>
  bool digits(int count, Int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_end()) return stop(TimeParseError::kPrematureEnd);
      if (!next_is_digit()) return stop(TimeParseError::kInvalidCharacter);
      value = static_cast<Int>(value * 10 + (text_[pos_++] - '0'));
    }
    return true;
  }

  bool literal(char expected) {
    if (at_end()) return stop(TimeParseError::kPrematureEnd);
    if (text_[pos_] != expected) return stop(TimeParseError::kInvalidCharacter);
    ++pos_;
    return true;
  }

  bool separator() {
    if (at_end()) return stop(TimeParseError::kPrematureEnd);
    const char c = text_[pos_];
    if (c != 'T' && c != 't' && c != ' ') return stop(TimeParseError::kInvalidCharacter);
    ++pos_;
    return true;
  }

  bool fraction(std::uint32_t& nanos) {
    nanos = 0;
    // The fraction is optional, but once there is a point at least one digit must follow.
    if (at_end() || text_[pos_] != '.') return true;
    ++pos_;
    if (at_end()) return stop(TimeParseError::kPrematureEnd);
    if (!next_is_digit()) return stop(TimeParseError::kInvalidCharacter);
    int kept = 0;
    // Digits after the ninth are consumed without being used; left in place, they would be taken
    // for the start of the offset.
    for (; next_is_digit(); ++pos_) {
      if (kept < 9) {
        nanos = nanos * 10 + static_cast<std::uint32_t>(text_[pos_] - '0');
        ++kept;
      }
    }
    // Scales a short fraction up to nanoseconds: ".25" is 25 after two digits, and seven more
    // zeros make 250,000,000.
    for (; kept < 9; ++kept) nanos *= 10;
    return true;
  }

  void skip_blanks() {
    while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  // Sets seconds to the signed distance from UTC. The caller must have made sure that some text is
  // left.
  bool offset(bool lenient, std::int64_t& seconds) {
    seconds = 0;
    const std::string_view rest = text_.substr(pos_);
    if (rest[0] == 'Z' || rest[0] == 'z') {
      ++pos_;
      return true;
    }
    if (lenient && rest.size() >= 3 && (rest[0] == 'U' || rest[0] == 'u') &&
        (rest[1] == 'T' || rest[1] == 't') && (rest[2] == 'C' || rest[2] == 'c')) {
      pos_ += 3;
      return true;
    }
    int sign = 1;
    if (rest[0] == '+') {
      ++pos_;
    } else if (rest[0] == '-') {
      sign = -1;
      ++pos_;
    } else if (rest.starts_with(kUnicodeMinus)) {
      sign = -1;
      pos_ += kUnicodeMinus.size();
    } else {
      return stop(TimeParseError::kInvalidCharacter);
    }
    int hours = 0;
    int minutes = 0;
    if (!digits(2, hours)) return false;
    const bool colon = !at_end() && text_[pos_] == ':';
    if (colon) {
      ++pos_;
    } else if (!lenient) {
      // No colon is here, so this call fails; it is made to choose the reason, a premature end or
      // an invalid character.
      return literal(':');
    }
    if (!digits(2, minutes)) return false;
    if (hours > 23 || minutes > 59) return stop(TimeParseError::kOutOfRange);
    // The sign covers hours and minutes alike: -05:30 is -(18,000 + 1,800) = -19,800.
    seconds = sign * (hours * 3600 + minutes * 60);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  TimeParseError error_ = TimeParseError::kInvalidCharacter;
};

}  // namespace

UtcTime UtcTime::now() {
  return from_system(std::chrono::system_clock::now());
}

UtcTime UtcTime::from_system(std::chrono::system_clock::time_point time) {
  const std::int64_t nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  std::int64_t seconds = nanos / kNanosPerSecond;
  std::int64_t rest = nanos % kNanosPerSecond;
  // Before 1970 the remainder is negative. Borrowing a second keeps it in range: -1 ns becomes
  // second -1 with 999,999,999 ns.
  if (rest < 0) {
    rest += kNanosPerSecond;
    --seconds;
  }
  return UtcTime(seconds, static_cast<std::uint32_t>(rest));
}

UtcTime UtcTime::from_unix(std::int64_t seconds, std::uint32_t nanos) {
  // The carry means this function cannot produce a leap second; from_civil is the only one that
  // does.
  return UtcTime(seconds + nanos / kNanosPerSecond, nanos % kNanosPerSecond);
}

std::optional<UtcTime> UtcTime::from_civil(const CivilTime& c) {
  // The month is tested before the day because days_in_month uses it as an index.
  if (c.year < -kMaxYear || c.year > kMaxYear || c.month < 1 || c.month > 12 || c.day < 1 ||
      c.day > days_in_month(c.year, c.month) || c.hour < 0 || c.hour > 23 || c.minute < 0 ||
      c.minute > 59 || c.second < 0 || c.second > 60 || c.nanosecond >= kNanosPerSecond) {
    return std::nullopt;
  }
  const bool leap = c.second == 60;
  const std::int64_t seconds = days_from_civil(c.year, c.month, c.day) * kSecondsPerDay +
                               c.hour * 3600 + c.minute * 60 + (leap ? 59 : c.second);
  // 23:59:60.5 is stored as the Unix second of 23:59:59 with 1,500,000,000 nanoseconds.
  return UtcTime(seconds, c.nanosecond + (leap ? kNanosPerSecond : 0));
}

CivilTime UtcTime::civil() const {
  std::int64_t days = seconds_ / kSecondsPerDay;
  std::int64_t second_of_day = seconds_ % kSecondsPerDay;
  // Times before 1970 borrow a day: second -1 becomes second 86,399 of day -1, which is
  // 1969-12-31T23:59:59.
  if (second_of_day < 0) {
    second_of_day += kSecondsPerDay;
    --days;
  }
  CivilTime out;
  civil_from_days(days, out);
  out.hour = static_cast<int>(second_of_day / 3600);
  out.minute = static_cast<int>(second_of_day / 60 % 60);
  // A leap second is stored on second 59, so adding one gives 60.
  out.second = static_cast<int>(second_of_day % 60) + (is_leap_second() ? 1 : 0);
  out.nanosecond = subsec_nanos();
  return out;
}

std::string UtcTime::to_rfc3339() const {
  std::string out = format_seconds(civil());
  append_shortest_fraction(out, subsec_nanos());
  out += 'Z';
  return out;
}

std::string UtcTime::to_rfc3339_offset() const {
  std::string out = format_seconds(civil());
  append_shortest_fraction(out, subsec_nanos());
  out += "+00:00";
  return out;
}

std::string UtcTime::to_rfc3339_micros() const {
  std::string out = format_seconds(civil());
  out.push_back('.');
  // The division drops what is below a microsecond without rounding: 999,999,999 ns is written
  // .999999.
  append_padded(out, subsec_nanos() / 1'000, 6);
  out.push_back('Z');
  return out;
}

Result<UtcTime> UtcTime::parse_rfc3339_strict(std::string_view text) {
  // 19 is the length of a date and time without fraction or offset. Any shorter text counts as
  // ending early, whatever it holds: "abc" is a premature end here but an invalid character to the
  // lenient reader.
  if (text.size() < 19) return parse_failure(TimeParseError::kPrematureEnd);
  return Rfc3339Reader(text).read(false);
}

Result<UtcTime> UtcTime::parse_rfc3339_lenient(std::string_view text) {
  return Rfc3339Reader(text).read(true);
}

}  // namespace pelr
