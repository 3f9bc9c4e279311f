/*
 * Checks how UtcTime writes, reads, converts and orders instants. Instants come from civil fields,
 * Unix seconds, the system clock or text, and most checks compare the RFC 3339 text written from
 * them, so a wrong writer would show up in the conversion tests too. The strict and lenient
 * readers run over shared tables where they must agree and over separate ones where they differ.
 * Refusals are matched by error kind through one helper, and the exact messages are checked apart
 * from that. The last test closes the loop by feeding written text back to the readers.
 */
#include "base/utc_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace pelr {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// 20,149 days of 86,400 seconds bring the count to 2025-03-02T00:00:00Z, and 43,200 more seconds
// make it noon.
constexpr std::int64_t k20250302Noon = 1'740'916'800;  // 2025-03-02T12:00:00Z

// Builds an instant from fields that the caller expects to be valid. Refused fields record a test
// failure and give the epoch, so the calling test goes on without reading an empty optional.
UtcTime civil(std::int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              std::uint32_t nanos = 0) {
  const std::optional<UtcTime> t =
      UtcTime::from_civil({year, month, day, hour, minute, second, nanos});
  EXPECT_TRUE(t.has_value());
  return t.value_or(UtcTime());
}

TEST(UtcTime, WritersChooseTheFractionFromTheNanoseconds) {
  struct Case {
    std::uint32_t nanos;
    std::string z;
    std::string offset;
    std::string micros;
  };
  // The shortest of no, three, six or nine digits that loses nothing is written: 250'000'000 gives
  // .250, 10'000 gives .000010 and 100 gives .000000100. The micros form has six digits even for
  // zero and cuts off the rest without rounding, so 999'999'999 gives .999999 and 100 gives
  // .000000.
  const std::vector<Case> cases = {
      {0, "2025-03-02T12:00:00Z", "2025-03-02T12:00:00+00:00", "2025-03-02T12:00:00.000000Z"},
      {500'000'000, "2025-03-02T12:00:00.500Z", "2025-03-02T12:00:00.500+00:00",
       "2025-03-02T12:00:00.500000Z"},
      {250'000'000, "2025-03-02T12:00:00.250Z", "2025-03-02T12:00:00.250+00:00",
       "2025-03-02T12:00:00.250000Z"},
      {1'000'000, "2025-03-02T12:00:00.001Z", "2025-03-02T12:00:00.001+00:00",
       "2025-03-02T12:00:00.001000Z"},
      {1'000, "2025-03-02T12:00:00.000001Z", "2025-03-02T12:00:00.000001+00:00",
       "2025-03-02T12:00:00.000001Z"},
      {10'000, "2025-03-02T12:00:00.000010Z", "2025-03-02T12:00:00.000010+00:00",
       "2025-03-02T12:00:00.000010Z"},
      {100, "2025-03-02T12:00:00.000000100Z", "2025-03-02T12:00:00.000000100+00:00",
       "2025-03-02T12:00:00.000000Z"},
      {123'456'700, "2025-03-02T12:00:00.123456700Z", "2025-03-02T12:00:00.123456700+00:00",
       "2025-03-02T12:00:00.123456Z"},
      {999'999'999, "2025-03-02T12:00:00.999999999Z", "2025-03-02T12:00:00.999999999+00:00",
       "2025-03-02T12:00:00.999999Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nanos);
    const UtcTime t = UtcTime::from_unix(k20250302Noon, c.nanos);
    EXPECT_EQ(t.to_rfc3339(), c.z);
    EXPECT_EQ(t.to_rfc3339_offset(), c.offset);
    EXPECT_EQ(t.to_rfc3339_micros(), c.micros);
  }
}

// Years 0 to 9999 take four digits and no sign. Outside that range a sign is written and the year
// is padded to at least five digits, so -1 becomes -00001 while 123456 keeps its six digits.
TEST(UtcTime, WritesYearsOutsideFourDigitsWithSignAndFiveDigits) {
  EXPECT_EQ(civil(0, 1, 1).to_rfc3339(), "0000-01-01T00:00:00Z");
  EXPECT_EQ(civil(9999, 12, 31, 23, 59, 59).to_rfc3339(), "9999-12-31T23:59:59Z");
  EXPECT_EQ(civil(10000, 1, 1).to_rfc3339(), "+10000-01-01T00:00:00Z");
  EXPECT_EQ(civil(-1, 12, 31, 23, 59, 59).to_rfc3339_offset(), "-00001-12-31T23:59:59+00:00");
  EXPECT_EQ(civil(123456, 7, 8).to_rfc3339(), "+123456-07-08T00:00:00Z");
}

TEST(UtcTime, UnixAndSystemClockConversions) {
  EXPECT_EQ(UtcTime().to_rfc3339(), "1970-01-01T00:00:00Z");
  // The nanoseconds count forward from the second, also before the epoch: -1 s plus 0.5 s is half
  // a second before midnight, written as 23:59:59.500 of the day before.
  EXPECT_EQ(UtcTime::from_unix(-1, 500'000'000).to_rfc3339(), "1969-12-31T23:59:59.500Z");
  // 951'782'400 is 11,016 whole days. 2000-01-01 is day 10,957, and 59 days later is 29 February,
  // which exists because 2000 divides by 400.
  EXPECT_EQ(UtcTime::from_unix(951'782'400, 0).to_rfc3339(), "2000-02-29T00:00:00Z");
  // Nanoseconds of a second or more carry into the seconds: 2'500'000'000 adds 2 to the 10 and
  // leaves 500'000'000.
  EXPECT_EQ(UtcTime::from_unix(10, 2'500'000'000u), UtcTime::from_unix(12, 500'000'000));

  const UtcTime t = UtcTime::from_unix(k20250302Noon, 7);
  EXPECT_EQ(t.unix_seconds(), k20250302Noon);
  EXPECT_EQ(t.subsec_nanos(), 7u);

  const UtcTime morning = UtcTime::from_system(sys_days{2025y / March / 1} + 9h + 15min + 250ms);
  EXPECT_EQ(morning.to_rfc3339(), "2025-03-01T09:15:00.250Z");
  // One nanosecond before the epoch has to round down to second -1 with 999'999'999 nanoseconds.
  // Rounding toward zero would give second 0 and a negative remainder.
  const UtcTime before_epoch =
      UtcTime::from_system(sys_days{1969y / December / 31} + 23h + 59min + 59s + 999'999'999ns);
  EXPECT_EQ(before_epoch.to_rfc3339(), "1969-12-31T23:59:59.999999999Z");

  // now() is held between two readings of the same clock. Equality is allowed because the clock
  // need not advance between calls.
  const UtcTime before = UtcTime::from_system(system_clock::now());
  const UtcTime now = UtcTime::now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, UtcTime::from_system(system_clock::now()));
}

TEST(UtcTime, CivilFieldsAreCheckedAndReadBack) {
  // Fields left out of the braces are zero, so these are midnights. The leap-year pairs cover the
  // century rule: 2000 divides by 400 and has a 29 February, 2100 does not.
  EXPECT_TRUE(UtcTime::from_civil({2024, 2, 29}));
  EXPECT_TRUE(UtcTime::from_civil({2000, 2, 29}));
  EXPECT_FALSE(UtcTime::from_civil({2025, 2, 29}));
  EXPECT_FALSE(UtcTime::from_civil({2100, 2, 29}));
  EXPECT_FALSE(UtcTime::from_civil({2025, 4, 31}));
  EXPECT_FALSE(UtcTime::from_civil({2025, 0, 1}));
  EXPECT_FALSE(UtcTime::from_civil({2025, 1, 1, 24}));
  // The refused value is 61 and not 60, since second 60 is kept for a leap second, as the
  // round-trip test uses it.
  EXPECT_FALSE(UtcTime::from_civil({2025, 1, 1, 0, 0, 61}));
  EXPECT_FALSE(UtcTime::from_civil({2025, 1, 1, 0, 0, 0, 1'000'000'000}));

  const CivilTime fields{2025, 3, 1, 9, 15, 42, 123};
  EXPECT_EQ(UtcTime::from_civil(fields)->civil(), fields);
  // Going from Unix seconds back to fields needs the same rounding down: second -1 is 23:59:59 on
  // the last day of 1969, with the 5 nanoseconds untouched.
  EXPECT_EQ(UtcTime::from_unix(-1, 5).civil(), (CivilTime{1969, 12, 31, 23, 59, 59, 5}));
}

TEST(UtcTime, LeapSecondIsKeptAndOrdered) {
  const Result<UtcTime> leap = UtcTime::parse_rfc3339_strict("2016-12-31T23:59:60.5+00:00");
  ASSERT_TRUE(leap) << leap.error().message();
  EXPECT_TRUE(leap->is_leap_second());
  EXPECT_EQ(leap->to_rfc3339(), "2016-12-31T23:59:60.500Z");
  // The sixtieth second stays visible in the fields, and the fraction stays below one second. A
  // leap second is not stored as 1'500'000'000 nanoseconds as far as callers can see.
  EXPECT_EQ(leap->civil().second, 60);
  EXPECT_EQ(leap->subsec_nanos(), 500'000'000u);
  // In the ordering the leap second has a place of its own, after the last nanosecond of 23:59:59
  // and before the next midnight. Folding it into either neighbour would break one of these two
  // checks.
  EXPECT_LT(civil(2016, 12, 31, 23, 59, 59, 999'999'999), *leap);
  EXPECT_LT(*leap, civil(2017, 1, 1));

  // An offset moves the minute, not the leap second.
  const Result<UtcTime> shifted = UtcTime::parse_rfc3339_lenient("2017-01-01T01:59:60+02:00");
  ASSERT_TRUE(shifted);
  // 01:59:60 less two hours is 23:59:60 on the day before, so the date and the year change while
  // the second stays 60.
  EXPECT_EQ(shifted->to_rfc3339_offset(), "2016-12-31T23:59:60+00:00");
}

// Texts that both readers accept, with the instant each gives.
const std::vector<std::pair<std::string, std::string>> kAcceptedByBoth = {
    {"2025-03-01T09:15:00Z", "2025-03-01T09:15:00Z"},
    {"2025-03-01 09:15:00z", "2025-03-01T09:15:00Z"},
    {"2025-03-01t09:15:00Z", "2025-03-01T09:15:00Z"},
    {"2025-03-01T11:15:00+02:00", "2025-03-01T09:15:00Z"},
    {"2025-03-01T07:15:00-02:00", "2025-03-01T09:15:00Z"},
    {"2025-03-01T07:15:00\u221202:00", "2025-03-01T09:15:00Z"},
    {"2025-03-01T00:15:00+01:00", "2025-02-28T23:15:00Z"},
    {"2024-12-31T22:00:00-05:30", "2025-01-01T03:30:00Z"},
    {"2025-03-01T09:15:00.123456789123+00:00", "2025-03-01T09:15:00.123456789Z"},
    {"2025-03-01T09:15:00.999999999999Z", "2025-03-01T09:15:00.999999999Z"},
    {"2025-03-01T09:15:00.5Z", "2025-03-01T09:15:00.500Z"},
    {"2025-03-01T09:15:00.000000100Z", "2025-03-01T09:15:00.000000100Z"},
    {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
    {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
    {"9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.999999999Z"},
};

TEST(UtcTime, BothReadersAcceptTheStoredForms) {
  for (const auto& [text, instant] : kAcceptedByBoth) {
    SCOPED_TRACE(text);
    const Result<UtcTime> strict = UtcTime::parse_rfc3339_strict(text);
    ASSERT_TRUE(strict) << strict.error().message();
    EXPECT_EQ(strict->to_rfc3339(), instant);
    const Result<UtcTime> lenient = UtcTime::parse_rfc3339_lenient(text);
    ASSERT_TRUE(lenient) << lenient.error().message();
    // The lenient result is compared as a value with the strict one, which has just been matched
    // to the expected text, so both are tied to the same instant.
    EXPECT_EQ(*lenient, *strict);
  }
}

// The extras are an offset without its colon, the word UTC in either case, and spaces or tabs
// before and after the offset.
TEST(UtcTime, OnlyTheLenientReaderAcceptsTheJsonExtras) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2025-03-01T11:15:00+0200", "2025-03-01T09:15:00Z"},
      {"2025-03-01T07:15:00\u22120200", "2025-03-01T09:15:00Z"},
      {"2025-03-01t09:15:00UTC", "2025-03-01T09:15:00Z"},
      {"2025-03-01 09:15:00utc", "2025-03-01T09:15:00Z"},
      {"2025-03-01T09:15:00uTc", "2025-03-01T09:15:00Z"},
      {"2025-03-01T09:15:00 Z", "2025-03-01T09:15:00Z"},
      {"2025-03-01T11:15:00 +02:00 ", "2025-03-01T09:15:00Z"},
      {"2025-03-01T09:15:00.25\tUTC\t", "2025-03-01T09:15:00.250Z"},
  };
  for (const auto& [text, instant] : cases) {
    SCOPED_TRACE(text);
    const Result<UtcTime> lenient = UtcTime::parse_rfc3339_lenient(text);
    ASSERT_TRUE(lenient) << lenient.error().message();
    EXPECT_EQ(lenient->to_rfc3339(), instant);
    // Each extra must still be refused here. Otherwise the two readers would drift together and
    // the strict one would let through forms that the stored texts do not use.
    EXPECT_FALSE(UtcTime::parse_rfc3339_strict(text));
  }
}

struct Refusal {
  std::string text;
  TimeParseError kind;
};

// The reader is passed as a function pointer so that one table can run against both. A failed
// ASSERT leaves only this helper, so the calling test still runs its next table.
void expect_refused(const std::vector<Refusal>& cases, Result<UtcTime> (*parse)(std::string_view)) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<UtcTime> t = parse(c.text);
    // The message is built only when the assertion fails, which is when t holds a value, so
    // reading it there is valid.
    ASSERT_FALSE(t) << t->to_rfc3339();
    EXPECT_TRUE(t.error().is(c.kind)) << t.error().message();
  }
}

// Text that stops just after the seconds or the fraction lacks its offset. Text that stops
// earlier, or inside an offset such as +02, ended too soon. Whatever follows a complete offset is
// trailing input, even a single space.
TEST(UtcTime, StrictReaderRefusals) {
  expect_refused(
      {
          {"2025-03-01T09:15:00", TimeParseError::kMissingOffset},
          {"2025-03-01T09:15:00.123", TimeParseError::kMissingOffset},
          {"2025-03-01T09:15:00UTC", TimeParseError::kInvalidCharacter},
          {"2025-03-01T09:15:00+0000", TimeParseError::kInvalidCharacter},
          {"2025-03-01T09:15:00 Z", TimeParseError::kInvalidCharacter},
          {"2025-03-01T09:15:00Z ", TimeParseError::kTrailingInput},
          {"2025-03-01T09:15:00Zjunk", TimeParseError::kTrailingInput},
          {"2025-03-01T09:15:00+02", TimeParseError::kPrematureEnd},
          {"2025-03-01", TimeParseError::kPrematureEnd},
          {"", TimeParseError::kPrematureEnd},
      },
      &UtcTime::parse_rfc3339_strict);
}

TEST(UtcTime, RefusalsOfBothReaders) {
  const std::vector<Refusal> cases = {
      {"2025-02-30T00:00:00Z", TimeParseError::kOutOfRange},
      {"2025-02-29T00:00:00Z", TimeParseError::kOutOfRange},
      {"2025-13-01T00:00:00Z", TimeParseError::kOutOfRange},
      {"2025-00-10T00:00:00Z", TimeParseError::kOutOfRange},
      {"2025-03-01T24:00:00Z", TimeParseError::kOutOfRange},
      {"2025-03-01T09:60:00Z", TimeParseError::kOutOfRange},
      {"2025-03-01T09:15:61Z", TimeParseError::kOutOfRange},
      {"2025-03-01T09:15:00+24:00", TimeParseError::kOutOfRange},
      {"2025-03-01T09:15:00+02:60", TimeParseError::kOutOfRange},
      {"2025-03-01T09:15:00.Z", TimeParseError::kInvalidCharacter},
      {"2025-03-01T09:15:00UT", TimeParseError::kInvalidCharacter},
      {"2025/03/01T09:15:00Z", TimeParseError::kInvalidCharacter},
      {"2025-3-01T09:15:00Z", TimeParseError::kInvalidCharacter},
      {"2025-03-01_09:15:00Z", TimeParseError::kInvalidCharacter},
      {"not a date at all!!", TimeParseError::kInvalidCharacter},
      {"2025-03-01T09:15:00+02:00x", TimeParseError::kTrailingInput},
      {"2025-03-01T09:15", TimeParseError::kPrematureEnd},
      // Offsets that move the instant out of the four-digit years in UTC.
      {"9999-12-31T23:59:59-23:59", TimeParseError::kOutOfRange},
      {"9999-12-31T23:00:00-01:00", TimeParseError::kOutOfRange},
      {"0000-01-01T00:30:00+01:00", TimeParseError::kOutOfRange},
  };
  // Both readers must give the same kind for each row. In the last rows the fields are fine by
  // themselves and only the shift fails: 9999-12-31T23:00 at -01:00 is the first midnight of year
  // 10000. UtcTime itself can hold such years, but the readers do not take them.
  expect_refused(cases, &UtcTime::parse_rfc3339_strict);
  expect_refused(cases, &UtcTime::parse_rfc3339_lenient);
  // The lenient reader skips the blanks before it looks for an offset, so blanks alone still count
  // as a missing one.
  expect_refused(
      {
          {"2025-03-01T09:15:00", TimeParseError::kMissingOffset},
          {"2025-03-01T09:15:00 \t", TimeParseError::kMissingOffset},
          {"2025-03-01T09:15:00+02:0", TimeParseError::kPrematureEnd},
          {"2025-03-01T09:15:00 UTC x", TimeParseError::kTrailingInput},
      },
      &UtcTime::parse_rfc3339_lenient);
}

// Callers can show these messages, so the wording is fixed here, one text for each error kind.
TEST(UtcTime, RefusalReasons) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2025-03-01", "premature end of input"},
      {"2025-03-01T09:15:00UTC", "input contains invalid characters"},
      {"2025-02-30T00:00:00Z", "input is out of range"},
      {"2025-03-01T09:15:00", "input has no UTC offset (such as Z or +00:00)"},
      {"2025-03-01T09:15:00Z!", "trailing input"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UtcTime::parse_rfc3339_strict(text).error().message(), reason);
  }
}

TEST(UtcTime, WrittenTextReadsBackToTheSameInstant) {
  // The values cover nine, three and six digits of fraction, a date 400 days before the epoch, a
  // leap second and the last day with a four-digit year.
  for (const UtcTime t : {UtcTime(), UtcTime::from_unix(k20250302Noon, 100),
                          UtcTime::from_unix(-86'400 * 400, 999'000'000),
                          civil(2016, 12, 31, 23, 59, 60, 1'000), civil(9999, 12, 31)}) {
    SCOPED_TRACE(t.to_rfc3339());
    EXPECT_EQ(*UtcTime::parse_rfc3339_lenient(t.to_rfc3339()), t);
    EXPECT_EQ(*UtcTime::parse_rfc3339_strict(t.to_rfc3339_offset()), t);
  }
  // Every text either reader takes is written back in a form both take: the
  // ends of the four-digit years, reached through an offset as well.
  for (const char* text :
       {"9999-12-31T23:59:59-00:00", "9999-12-31T22:59:59-01:00", "0000-01-01T00:00:00Z",
        "0000-01-01T23:59:00+23:59", "9999-12-31T23:59:60Z"}) {
    SCOPED_TRACE(text);
    // The offsets land exactly on the edges: 22:59:59 at -01:00 is the last second of 9999, and
    // 23:59 at +23:59 is the first midnight of year 0. One minute more of offset would be refused.
    auto read = UtcTime::parse_rfc3339_lenient(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*UtcTime::parse_rfc3339_lenient(read->to_rfc3339()), *read);
    EXPECT_EQ(*UtcTime::parse_rfc3339_strict(read->to_rfc3339_offset()), *read);
  }
}

}  // namespace
}  // namespace pelr
