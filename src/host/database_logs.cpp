#include "host/database_logs.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/concurrency/stop_signal.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/log_emptying.h"

namespace pelr::host {

namespace {

// The pause between two tries on a log in use.
constexpr std::chrono::milliseconds kRetryPause{10};

struct NotedFiles {
  std::mutex mutex;  // guards `paths`
  std::vector<std::string> paths;
};

NotedFiles& noted_files() {
  static NotedFiles files;
  return files;
}

// Empties the log of the database at `path`, trying again while it is in use,
// until `deadline`.
void empty_log(const std::string& path, base::Clock& clock, base::Clock::SteadyTime deadline) {
  base::sqlite::ConnectionOptions options;
  options.create = false;
  // A try never waits for a lock, so it never holds off a writer while it
  // waits for a reader; its pauses wait instead.
  options.busy_timeout = std::chrono::milliseconds(0);
  Result<base::sqlite::Connection> db = base::sqlite::Connection::open(path, options);
  if (!db) return;
  base::StopSignal done;
  // A copy still running at the deadline (a log that the launch could not
  // empty) is stopped: its pages stay in the log, which the next launch
  // copies. Joined before the connection closes.
  std::jthread deadline_watch([&] {
    if (!done.wait_until(clock, deadline)) db->interrupt();
  });
  static_cast<void>(base::sqlite::empty_log_by(*db, clock, deadline, kRetryPause));
  done.fire();
}

}  // namespace

void note_database_file(std::string path) {
  NotedFiles& files = noted_files();
  std::lock_guard lock(files.mutex);
  if (std::ranges::find(files.paths, path) == files.paths.end()) {
    files.paths.push_back(std::move(path));
  }
}

void empty_database_logs(std::chrono::milliseconds budget, base::Clock& clock) {
  std::vector<std::string> paths;
  {
    NotedFiles& files = noted_files();
    std::lock_guard lock(files.mutex);
    paths = files.paths;
  }
  if (paths.empty()) return;
  // Each file has its share; what one leaves unused goes to the next.
  const base::Clock::Duration share = budget / paths.size();
  base::Clock::SteadyTime deadline = clock.steady_now();
  for (const std::string& path : paths) {
    deadline += share;
    empty_log(path, clock, deadline);
  }
}

}  // namespace pelr::host
