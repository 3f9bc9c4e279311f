#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/clock.h"

namespace pelr::base {

struct TaskPoolOptions {
  // A worker with nothing to do for this long ends its thread.
  Clock::Duration idle_timeout = std::chrono::seconds(10);
  // The log target under which an exception escaping a task is reported.
  std::string log_target = "pelr";
};

// Runs detached tasks on worker threads. A task may block for as long as it likes
// (on an actor's reply, a model stream, a file): whenever no worker is idle, a
// spawn starts a new worker, so a blocked task never delays another. Workers that
// stay idle for the idle timeout (measured on the injected clock) end.
//
// No exception leaves a task: one that escapes is caught and logged as an error,
// and the worker goes on. A task reports its outcome itself (through a OneShot,
// for example).
//
// spawn, wait_idle and the counters may be called from any thread, tasks
// included. The destructor runs every queued task, waits for the running ones and
// joins the workers; it must not run on a worker of this pool, and neither may
// wait_idle.
class TaskPool {
 public:
  using Task = std::move_only_function<void()>;

  explicit TaskPool(Clock& clock = real_clock(), TaskPoolOptions options = {});
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  ~TaskPool();

  void spawn(Task task);

  // Blocks until no task is queued or running.
  void wait_idle();

  // Worker threads alive right now, and how many of them wait for work.
  std::size_t workers() const;
  std::size_t idle_workers() const;

 private:
  void work(std::uint64_t id);
  void run(Task& task);
  std::vector<std::thread> take_retired();

  Clock& clock_;
  const TaskPoolOptions options_;

  mutable std::mutex mutex_;  // guards every field below
  std::condition_variable work_available_;
  std::condition_variable settled_;  // a task finished or a worker idled or ended
  std::deque<Task> queue_;
  // Every queued task has a worker to take it: an idle one or one starting up,
  // so idle_ + starting_ >= queue_.size() holds whenever the mutex is free.
  std::size_t idle_ = 0;
  std::size_t starting_ = 0;
  std::size_t running_ = 0;
  std::size_t alive_ = 0;
  bool stopping_ = false;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, std::thread> threads_;
  std::vector<std::uint64_t> retired_;  // ended workers whose threads await joining
};

}  // namespace pelr::base
