/*
 * Words the reasons given when a reading passes its memory or time bound, with the bound itself in
 * the message.
 */
#include "documents/pdf/reading_limits.h"

#include <fmt/format.h>

namespace pelr::documents::pdf {

namespace {

std::string counted(std::int64_t count, std::string_view unit) {
  return fmt::format("{} {}{}", count, unit, count == 1 ? "" : "s");
}

}  // namespace

std::string too_much_memory_reason(const ReadingLimits& limits) {
  return fmt::format("this PDF needs too much memory to read; the limit is {} MB",
                     limits.memory_bytes / (1024 * 1024));
}

std::string too_long_reason(const ReadingLimits& limits) {
  using std::chrono::ceil;
  using std::chrono::minutes;
  using std::chrono::seconds;
  // With no time bound set, the message names the default one.
  std::chrono::milliseconds time = limits.time.value_or(kMaxReadingTime);
  // A bound of 90 s is no whole number of minutes and reads "90 seconds"; zero is kept out of the
  // minutes and reads "0 seconds".
  std::string bound = time.count() > 0 && time % minutes(1) == time.zero()
                          ? counted(ceil<minutes>(time).count(), "minute")
                          : counted(ceil<seconds>(time).count(), "second");
  return "this PDF takes too long to read; the limit is " + bound;
}

}  // namespace pelr::documents::pdf
