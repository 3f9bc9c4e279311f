#include "host/logging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/log.h"
#include "base/scratch_dir.h"
#include "host/log_line.h"

namespace pelr::host {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// 2025-03-07T10:00:00.123456Z.
const base::Clock::SystemTime kNow =
    std::chrono::sys_days{std::chrono::March / 7 / 2025} + 10h + 123456us;

std::string read_log(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

base::LogRecord record(base::LogLevel level, std::string target, std::string message,
                       std::vector<base::LogField> fields = {}) {
  return base::LogRecord{UtcTime::from_system(kNow), level, std::move(target), std::move(message),
                         std::move(fields)};
}

TEST(LogLine, TimeLevelTargetMessageAndFields) {
  struct Case {
    base::LogRecord record;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {record(base::LogLevel::kInfo, "pelr_lib",
                   "read model rebuilt from the event log at launch", {{"events_applied", 0}}),
            "2025-03-07T10:00:00.123456Z  INFO pelr_lib: read model rebuilt from the event log at "
            "launch events_applied=0\n"},
           {record(base::LogLevel::kError, "pelr_lib", "Pellarion failed to start",
                   {{"error", "a\n\nb"}, {"n", 2}}),
            "2025-03-07T10:00:00.123456Z ERROR pelr_lib: Pellarion failed to start error=a\n\nb "
            "n=2\n"},
           {record(base::LogLevel::kWarn, "infra", "w"),
            "2025-03-07T10:00:00.123456Z  WARN infra: w\n"},
           {record(base::LogLevel::kTrace, "actors", "t"),
            "2025-03-07T10:00:00.123456Z TRACE actors: t\n"},
       }) {
    const LogLine line = format_log_line(c.record);
    EXPECT_EQ(line.head + line.body, c.line);
  }
  EXPECT_EQ(colour_log_head(record(base::LogLevel::kInfo, "pelr", "m")),
            "\x1b[2m2025-03-07T10:00:00.123456Z\x1b[0m \x1b[32m INFO\x1b[0m \x1b[2mpelr:\x1b[0m ");
}

// Sets logging up in a scratch data folder with the given variable values and
// the console going to a temporary file; removes it again at the end.
class LoggingSetUp {
 public:
  LoggingSetUp(const char* filter, const char* no_color) : console_(std::tmpfile()) {
    installed_ = init_logging(scratch_.path(), LoggingOptions{.filter_variable = filter,
                                                              .no_color = no_color,
                                                              .console = console_,
                                                              .clock = &clock_});
  }
  ~LoggingSetUp() {
    base::install_log_sink(nullptr, {});
    std::fclose(console_);
  }

  bool installed() const { return installed_; }
  std::string file_text() {
    EXPECT_TRUE(flush_logging(5s));
    return read_log(scratch_.path() / "logs" / "pellarion.2025-03-07.log");
  }
  std::string console_text() {
    std::fflush(console_);
    std::rewind(console_);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, console_)) text.append(buffer, n);
    return text;
  }

 private:
  testing::ScratchDir scratch_;
  base::ManualClock clock_{kNow};
  std::FILE* console_;
  bool installed_ = false;
};

// The messages of the lines in `text`, in order.
std::vector<std::string> messages(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    found.push_back(line.substr(line.find(": ") + 2));
  }
  return found;
}

void log_samples() {
  base::log_info("pelr_lib", "own info");
  base::log_info("hyper::client", "library info");
  base::log_warn("hyper::client", "library warn");
  base::log_debug("pelr_lib", "own debug");
}

TEST(Logging, FilterFromTheVariable) {
  struct Case {
    const char* variable;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::vector<Case>{
           {nullptr, {"own info", "library warn"}},
           {"pelr=debug,infra=loud", {"own info", "library warn"}},  // one bad directive
           {"pelr=debug", {"own info", "own debug"}},
           {"", {}},
       }) {
    LoggingSetUp setup(c.variable, "1");
    ASSERT_TRUE(setup.installed());
    log_samples();
    EXPECT_EQ(messages(setup.file_text()), c.lines) << (c.variable ? c.variable : "(unset)");
    EXPECT_EQ(messages(setup.console_text()), c.lines);
  }
}

TEST(Logging, BothOutputsAreRedactedAndOnlyTheConsoleIsColoured) {
  for (const char* no_color : {static_cast<const char*>(nullptr), "", "1"}) {
    LoggingSetUp setup(nullptr, no_color);
    ASSERT_TRUE(setup.installed());
    base::log_info("pelr", "attached", {{"path", "/home/u/Cases/claim.pdf"}});
    // The record's time is when it was logged: 27 characters, ending in "Z".
    const std::string file = setup.file_text();
    ASSERT_EQ(file.size(),
              27 + std::string_view("  INFO pelr: attached path=<path>/claim.pdf\n").size());
    EXPECT_EQ(file[26], 'Z');
    EXPECT_EQ(file.substr(27), "  INFO pelr: attached path=<path>/claim.pdf\n");
    const std::string time = file.substr(0, 27);
    const bool coloured = no_color == nullptr || no_color[0] == '\0';
    EXPECT_EQ(setup.console_text(), coloured
                                        ? "\x1b[2m" + time +
                                              "\x1b[0m \x1b[32m INFO\x1b[0m \x1b[2mpelr:\x1b[0m "
                                              "attached path=<path>/claim.pdf\n"
                                        : file);
  }
}

TEST(Logging, NothingIsInstalledWhenTheFileCannotBeOpened) {
  testing::ScratchDir scratch;
  std::ofstream(scratch.path() / "logs") << "a file where the folder should be";
  std::FILE* console = std::tmpfile();
  EXPECT_FALSE(init_logging(scratch.path(), LoggingOptions{.console = console}));
  EXPECT_FALSE(base::log_enabled(base::LogLevel::kError, "pelr"));
  base::log_error("pelr", "goes nowhere");
  EXPECT_EQ(std::ftell(console), 0);
  std::fclose(console);
}

}  // namespace
}  // namespace pelr::host
