#pragma once

// Small helpers shared by the provider tests.

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "providers/http_config.h"
#include "providers/stream_event.h"

namespace pelr::providers::testing {

// A clock whose sleeps return at once, moving its time forward and
// recording how long each would have waited.
class RecordingClock final : public base::Clock {
 public:
  SteadyTime steady_now() const override;
  SystemTime system_now() const override;
  void sleep_until(SteadyTime deadline) override;
  bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                  SteadyTime deadline, const std::function<bool()>& ready) override;

  std::vector<std::chrono::milliseconds> waits() const;

 private:
  mutable std::mutex mutex_;  // guards both below
  Duration elapsed_{0};
  std::vector<std::chrono::milliseconds> waits_;
};

// HTTP settings for tests: short limits, the given retries, `clock` for waits.
HttpConfig test_http_config(base::Clock& clock,
                            std::chrono::milliseconds timeout = std::chrono::seconds(5),
                            std::uint32_t max_retries = 2);

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// One line per event, for comparing whole streams:
//   text:<fragment>   tool:<id>|<name>|<input JSON>[|<provider fields JSON>]
//   usage:<in>,<out>,<total>,<reasoning>,<cache read>,<cache write> ("-" when absent)
//   stop:completed | stop:output_limit | stop:refused
std::string describe_event(const StreamEvent& event);

// A sink that records describe_event of every event.
struct EventLog {
  std::vector<std::string> lines;
  EventSink sink() {
    return [this](const StreamEvent& event) -> Result<void> {
      lines.push_back(describe_event(event));
      return {};
    };
  }
};

}  // namespace pelr::providers::testing
