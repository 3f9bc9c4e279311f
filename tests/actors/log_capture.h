#pragma once

// Collects every log record, whatever its level and target, while it lives.
// Tests create one at the start (before any actor they watch) and read it at
// the end; the records of every thread land here.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"

namespace pelr::actors::testing {

class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()) {
    base::install_log_sink(sink_, *base::LogFilter::parse("trace"));
  }
  ~LogCapture() { base::install_log_sink(nullptr, {}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<base::LogRecord> records_at(base::LogLevel level) const {
    std::lock_guard lock(sink_->mutex);
    std::vector<base::LogRecord> found;
    std::copy_if(sink_->records.begin(), sink_->records.end(), std::back_inserter(found),
                 [level](const base::LogRecord& record) { return record.level == level; });
    return found;
  }

 private:
  struct Sink : base::LogSink {
    void write(const base::LogRecord& record) override {
      std::lock_guard lock(mutex);
      records.push_back(record);
    }
    std::mutex mutex;  // guards records
    std::vector<base::LogRecord> records;
  };
  std::shared_ptr<Sink> sink_;
};

// The value of the record's field `name`; "<absent>" when it has none.
inline std::string field(const base::LogRecord& record, std::string_view name) {
  for (const base::LogField& field : record.fields) {
    if (field.name == name) return field.value;
  }
  return "<absent>";
}

}  // namespace pelr::actors::testing
