/*
 * Connects the logging front end to a console and a daily file. Start-up opens the file, wraps it
 * in a writer thread and installs a sink that sends every record both ways. The sink is also kept
 * in a process-wide holder, through which a later flush reaches the writer thread.
 */
#include "host/logging.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/log.h"
#include "host/daily_log_file.h"
#include "host/log_line.h"
#include "host/log_redaction.h"
#include "host/log_writer_thread.h"

namespace pelr::host {

namespace {

class ConsoleAndFileSink final : public base::LogSink {
 public:
  ConsoleAndFileSink(std::FILE* console, bool colour, std::unique_ptr<LogWriterThread> file)
      : console_(console), colour_(colour), file_(std::move(file)) {}

  void write(const base::LogRecord& record) override {
    LogLine line = format_log_line(record);
    {
      // Built before the lock is taken, so threads wait for each other only while writing.
      // Redaction covers the body; the head holds just time, level and target.
      const std::string console_line =
          (colour_ ? colour_log_head(record) : line.head) + redact_log_text(line.body);
      std::lock_guard lock(console_mutex_);
      std::fwrite(console_line.data(), 1, console_line.size(), console_);
      std::fflush(console_);
    }
    // A full queue drops the line from the file only; the console already has it.
    file_->try_push(line.head + line.body);
  }

  bool flush(std::chrono::milliseconds timeout) { return file_->flush(timeout); }

 private:
  std::FILE* console_;
  const bool colour_;
  std::mutex console_mutex_;  // keeps each console line whole
  std::unique_ptr<LogWriterThread> file_;
};

struct Installed {
  std::mutex mutex;  // guards `sink`
  std::shared_ptr<ConsoleAndFileSink> sink;
};

// Never destroyed: the log-writer thread lives until the process ends.
Installed& installed() {
  static Installed* const instance = new Installed();
  return *instance;
}

}  // namespace

LoggingOptions logging_options_from_environment() {
  return LoggingOptions{
      .filter_variable = std::getenv(std::string(base::kLogFilterVariable).c_str()),
      .no_color = std::getenv("NO_COLOR"),
  };
}

bool init_logging(const std::filesystem::path& data_dir, const LoggingOptions& options) {
  base::LogFilter filter = base::log_filter_from_variable(options.filter_variable);
  Result<DailyLogFile> file =
      DailyLogFile::open(DailyLogFileOptions{.folder = data_dir / "logs"}, *options.clock);
  // Failing here leaves the installed sink and the holder untouched.
  if (!file) return false;
  // NO_COLOR counts when it is not empty, whatever it says: "0" turns colour off too, while ""
  // keeps it.
  const bool colour = options.no_color == nullptr || options.no_color[0] == '\0';
  auto sink = std::make_shared<ConsoleAndFileSink>(
      options.console, colour,
      std::make_unique<LogWriterThread>(RedactingWriter(std::move(*file))));
  // Passes a copy of the pointer, because the holder below takes the original by move.
  base::install_log_sink(sink, std::move(filter));
  std::lock_guard lock(installed().mutex);
  installed().sink = std::move(sink);
  return true;
}

bool flush_logging(std::chrono::milliseconds timeout) {
  std::shared_ptr<ConsoleAndFileSink> sink;
  {
    std::lock_guard lock(installed().mutex);
    // Copying the pointer keeps the sink alive and frees the mutex before a wait that may last the
    // whole timeout.
    sink = installed().sink;
  }
  // Before logging is set up there is nothing to write, which counts as flushed.
  return sink == nullptr || sink->flush(timeout);
}

}  // namespace pelr::host
