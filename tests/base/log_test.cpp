/*
 * Checks how directive text becomes a log filter, and how the log calls pass records through the
 * installed filter to the installed sink. The filter tests need no sink: they parse directives,
 * then ask the filter about pairs of target and level. The facade tests install a sink together
 * with a filter, log through the free functions, and read back what the sink kept. The installed
 * pair is shared by the whole process, so a test installs its own before it expects records, and
 * the fixture takes the sink out afterwards.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelr::base {
namespace {

// One question to a filter and the answer expected. The target is a view that owns nothing; the
// rows pass string literals, which outlive it.
struct Check {
  std::string_view target;
  LogLevel level;
  bool passes;
};

void expect_filter(const LogFilter& filter, const std::vector<Check>& checks) {
  for (const Check& c : checks) {
    // All rows fail on the same source line, so the trace says which target and level was being
    // asked.
    SCOPED_TRACE(::testing::Message() << c.target << " at " << log_level_name(c.level));
    EXPECT_EQ(filter.enabled(c.target, c.level), c.passes);
  }
}

// A parse failure is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
// value. The test then goes on with an empty filter, which lets nothing through.
LogFilter parsed(std::string_view directives) {
  Result<LogFilter> filter = LogFilter::parse(directives);
  EXPECT_TRUE(filter) << filter.error().message();
  return filter ? *filter : LogFilter();
}

// Target names are matched by exact letter case: "PELR" gets the treatment of a foreign target
// such as "hyper" and is refused at info.
TEST(LogFilter, DefaultLetsOwnTargetsThroughFromInfoAndOthersFromWarn) {
  expect_filter(default_log_filter(), {
                                          {"pelr", LogLevel::kInfo, true},
                                          {"pelr_lib", LogLevel::kInfo, true},
                                          {"pelr", LogLevel::kDebug, false},
                                          {"infra", LogLevel::kError, true},
                                          {"infra", LogLevel::kInfo, true},
                                          {"actors", LogLevel::kInfo, true},
                                          {"actors", LogLevel::kTrace, false},
                                          {"app_shell", LogLevel::kInfo, true},
                                          {"hyper", LogLevel::kInfo, false},
                                          {"hyper", LogLevel::kWarn, true},
                                          {"hyper", LogLevel::kError, true},
                                          {"PELR", LogLevel::kInfo, false},
                                      });
}

TEST(LogFilter, LongestMatchingTargetWinsThenTheLastSetting) {
  // A directive covers every target that starts with its name, so pelr_lib_x takes debug from
  // pelr_lib and pelr_app takes warn from pelr. "other" matches no directive and is refused even
  // at error.
  expect_filter(parsed("pelr=warn,pelr_lib=debug"), {
                                                        {"pelr_lib", LogLevel::kDebug, true},
                                                        {"pelr_lib_x", LogLevel::kDebug, true},
                                                        {"pelr", LogLevel::kInfo, false},
                                                        {"pelr_app", LogLevel::kInfo, false},
                                                        {"other", LogLevel::kError, false},
                                                    });
  // The same directives in the other order give the same answers, because length is compared
  // before position.
  expect_filter(parsed("pelr_lib=debug,pelr=warn"), {
                                                        {"pelr_lib", LogLevel::kDebug, true},
                                                        {"pelr", LogLevel::kInfo, false},
                                                    });
  // Equal names tie on length, so the later one counts: error replaces info, and warn no longer
  // passes.
  expect_filter(parsed("pelr=info,pelr=error"), {{"pelr", LogLevel::kWarn, false}});
  // Directives without a target tie in the same way, and debug replaces warn.
  expect_filter(parsed("warn,debug"), {{"any", LogLevel::kDebug, true}});
  // A bare level applies to every target but is the shortest match, so pelr=error overrides it
  // although trace would let more through.
  expect_filter(parsed("trace,pelr=error"), {
                                                {"pelr", LogLevel::kWarn, false},
                                                {"infra", LogLevel::kTrace, true},
                                            });
}

TEST(LogFilter, OffAndLetterCaseAndBlanks) {
  expect_filter(parsed("off"), {{"pelr", LogLevel::kError, false}});
  // Turning one target off leaves the bare level in force for the others.
  expect_filter(parsed("pelr=off,info"), {
                                             {"pelr", LogLevel::kError, false},
                                             {"infra", LogLevel::kInfo, true},
                                         });
  // Blanks and tabs around the target, the equals sign and the level are dropped, and the level
  // may be in any letter case.
  expect_filter(parsed(" pelr = DEBUG ,\tWarn "), {
                                                      {"pelr", LogLevel::kDebug, true},
                                                      {"infra", LogLevel::kWarn, true},
                                                      {"infra", LogLevel::kInfo, false},
                                                  });
  expect_filter(parsed("my::module=trace"), {{"my::module::inner", LogLevel::kTrace, true}});
}

TEST(LogFilter, NoDirectivesLetNothingThrough) {
  // Empty pieces between commas are skipped rather than refused, so these texts parse and give a
  // filter without directives, which stops even errors.
  for (std::string_view text : {"", " ", ",", " , ,"}) {
    expect_filter(parsed(text), {{"pelr", LogLevel::kError, false}});
  }
  expect_filter(LogFilter(), {{"pelr", LogLevel::kError, false}});
}

TEST(LogFilter, RefusesDirectivesThatDoNotParse) {
  // A word alone is read as a level, so "pelr" is refused just as "verbose" is. Blanks may
  // surround a target but not split it, and one bad directive refuses the whole text, as in
  // "pelr=info,bogus".
  for (std::string_view text : {"pelr=loud", "=info", "pelr=", "verbose", "pelr", "pelr=info=debug",
                                "pe lr=info", "pelr[span]=info", "pelr=info,bogus", "info,5"}) {
    SCOPED_TRACE(text);
    const Result<LogFilter> filter = LogFilter::parse(text);
    ASSERT_FALSE(filter);
    EXPECT_TRUE(filter.error().is(LogFilterError::kBadDirective));
  }
  // The message quotes the failing directive alone, with its blanks trimmed, and not the whole
  // text.
  EXPECT_EQ(LogFilter::parse("pelr=info, pelr=loud ").error().message(),
            "invalid log filter directive \"pelr=loud\"");
}

TEST(LogFilter, FromTheVariable) {
  // Unset, not UTF-8, or one bad directive: the defaults.
  for (const char* value : {static_cast<const char*>(nullptr), "pelr=debug,bogus", "\xFF"}) {
    // The good half of "pelr=debug,bogus" is not kept: pelr stays closed at debug, as in the
    // defaults.
    expect_filter(log_filter_from_variable(value), {
                                                       {"pelr_lib", LogLevel::kInfo, true},
                                                       {"pelr", LogLevel::kDebug, false},
                                                       {"hyper", LogLevel::kInfo, false},
                                                       {"hyper", LogLevel::kWarn, true},
                                                   });
  }
  // Set but empty: nothing at all.
  expect_filter(log_filter_from_variable(""), {{"pelr", LogLevel::kError, false}});
  // A valid value replaces the defaults instead of adding to them, so hyper, which it does not
  // mention, loses even its errors.
  expect_filter(log_filter_from_variable("pelr=debug"), {
                                                            {"pelr", LogLevel::kDebug, true},
                                                            {"hyper", LogLevel::kError, false},
                                                        });
}

// Keeps a copy of each record it is given. The lock is needed because several threads may log to
// one sink at once.
class RecordingSink : public LogSink {
 public:
  void write(const LogRecord& record) override {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
  }
  // Returns a copy made under the lock, so a test can go through the records while others may
  // still be arriving.
  std::vector<LogRecord> records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

class LogFacade : public ::testing::Test {
 protected:
  // Without this the last sink would stay installed and go on receiving the records of later
  // tests.
  void TearDown() override { install_log_sink(nullptr, LogFilter()); }
};

TEST_F(LogFacade, RecordsBeforeAnySinkGoNowhere) {
  log_error(kLogTargetPelr, "lost");
  // With no sink installed the answer is false even for an error, the highest level.
  EXPECT_FALSE(log_enabled(LogLevel::kError, kLogTargetPelr));

  auto sink = std::make_shared<RecordingSink>();
  install_log_sink(sink, default_log_filter());
  // The earlier record was dropped and not queued, so a sink sees only what is logged after it was
  // installed.
  EXPECT_TRUE(sink->records().empty());
}

TEST_F(LogFacade, DeliversFilteredRecordsWithFields) {
  auto sink = std::make_shared<RecordingSink>();
  install_log_sink(sink, default_log_filter());
  // Taken before the first log call, this is the lower bound for the time stamped on the record.
  const UtcTime before = UtcTime::now();

  // The values are an int, a string and a bool; the sink receives each as text, in the order given
  // here.
  log_info("pelr_lib", "read model rebuilt from the event log at launch",
           {{"events_applied", 0}, {"store", std::string("pellarion")}, {"fresh", true}});
  log_debug(kLogTargetPelr, "filtered out");
  log_info("hyper", "a library line, filtered out");
  log_warn("hyper", "a library warning");

  const std::vector<LogRecord> records = sink->records();
  // An ASSERT, since the lines below index into the records and would read past the end if one
  // were missing.
  ASSERT_EQ(records.size(), 2u);
  const LogRecord& first = records[0];
  EXPECT_EQ(first.level, LogLevel::kInfo);
  EXPECT_EQ(first.target, "pelr_lib");
  EXPECT_EQ(first.message, "read model rebuilt from the event log at launch");
  ASSERT_EQ(first.fields.size(), 3u);
  EXPECT_EQ(first.fields[0].name, "events_applied");
  EXPECT_EQ(first.fields[0].value, "0");
  EXPECT_EQ(first.fields[1].value, "pellarion");
  EXPECT_EQ(first.fields[2].value, "true");
  EXPECT_LE(before, first.time);
  EXPECT_EQ(records[1].level, LogLevel::kWarn);
  EXPECT_EQ(records[1].target, "hyper");

  EXPECT_TRUE(log_enabled(LogLevel::kInfo, kLogTargetInfra));
  EXPECT_FALSE(log_enabled(LogLevel::kDebug, kLogTargetInfra));
}

TEST_F(LogFacade, RemovingTheSinkStopsDelivery) {
  auto sink = std::make_shared<RecordingSink>();
  install_log_sink(sink, default_log_filter());
  log_error(kLogTargetActors, "kept");
  // The filter still admits errors, so it is the null sink alone that stops the second record.
  install_log_sink(nullptr, default_log_filter());
  log_error(kLogTargetActors, "dropped");
  ASSERT_EQ(sink->records().size(), 1u);
  EXPECT_EQ(sink->records()[0].message, "kept");
}

TEST_F(LogFacade, AFailingSinkNeverFailsTheCaller) {
  struct ThrowingSink : LogSink {
    void write(const LogRecord&) override { throw std::runtime_error("disk full"); }
  };
  install_log_sink(std::make_shared<ThrowingSink>(), default_log_filter());
  // An error passes the default filter, so the record does reach the throwing write, and the
  // exception must end inside the log call.
  EXPECT_NO_THROW(log_error(kLogTargetPelr, "still fine"));
}

TEST_F(LogFacade, ManyThreadsLogWhileTheSinkIsReplaced) {
  auto first = std::make_shared<RecordingSink>();
  auto second = std::make_shared<RecordingSink>();
  install_log_sink(first, default_log_filter());

  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Captures t by value, as the loop changes it while the threads are running.
    threads.emplace_back([t] {
      for (int i = 0; i < kPerThread; ++i) log_info(kLogTargetInfra, "line", {{"thread", t}});
    });
  }
  // The threads may still be logging here, so how the lines divide between the sinks differs from
  // run to run; only their sum, 8 * 500 = 4000, is fixed.
  install_log_sink(second, default_log_filter());
  // Every thread must be done before the records are counted, or lines still on their way would be
  // missing from the sum.
  for (std::thread& thread : threads) thread.join();

  // Every record reached exactly one of the two sinks.
  EXPECT_EQ(first->records().size() + second->records().size(),
            static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(LogLevel, Names) {
  EXPECT_EQ(log_level_name(LogLevel::kError), "ERROR");
  EXPECT_EQ(log_level_name(LogLevel::kWarn), "WARN");
  EXPECT_EQ(log_level_name(LogLevel::kInfo), "INFO");
  EXPECT_EQ(log_level_name(LogLevel::kDebug), "DEBUG");
  EXPECT_EQ(log_level_name(LogLevel::kTrace), "TRACE");
}

}  // namespace
}  // namespace pelr::base
