#pragma once

// A real start-up of the whole application on a scratch data folder, for
// tests that call command bodies as the page does: event store, read models,
// the three actors and the notification bus, with a clock the test controls.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "base/clock.h"
#include "host/data_folder.h"
#include "host/startup.h"

namespace pelr::test_support {

// 2025-03-01T09:15:00Z.
inline const base::Clock::SystemTime kStart = std::chrono::sys_days{std::chrono::March / 1 / 2025} +
                                              std::chrono::hours(9) + std::chrono::minutes(15);

// A wall clock that starts at kStart and moves one second forward each time it
// is read, so that attachments made one after another have distinct times in
// that order; frozen, it gives every reader the same instant. Steady time and
// waits are the real clock's.
class SteppingClock final : public base::Clock {
 public:
  SteadyTime steady_now() const override { return base::real_clock().steady_now(); }
  SystemTime system_now() const override {
    return kStart + std::chrono::seconds(frozen_ ? reads_.load() : ++reads_);
  }
  void sleep_until(SteadyTime deadline) override { base::real_clock().sleep_until(deadline); }
  bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                  SteadyTime deadline, const std::function<bool()>& ready) override {
    return base::real_clock().wait_until(cv, lock, deadline, ready);
  }
  void freeze() { frozen_ = true; }

 private:
  mutable std::atomic<int> reads_{0};
  std::atomic<bool> frozen_{false};
};

// The whole start-up on the data folder `data_dir`, with `clock` for every reader.
inline std::expected<host::Started, std::string> start_app(const std::filesystem::path& data_dir,
                                                           base::Clock& clock) {
  const std::string read_url = host::sqlite_url(data_dir / host::kReadModelFileName);
  return host::start_up({.event_store_url = host::derive_event_store_url(read_url),
                         .read_model_url = read_url,
                         .data_dir = data_dir,
                         .key_service = "app.pellarion.test",
                         .clock = &clock});
}

}  // namespace pelr::test_support
