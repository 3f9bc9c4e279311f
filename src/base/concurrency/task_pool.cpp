/*
 * Runs queued tasks on threads that are started on demand and end after idling too long. A spawn
 * queues the task, then either wakes an idle worker or starts one; the worker loops over the queue
 * and finally lists its own id as retired. Later spawns join retired threads, and the destructor
 * joins the rest.
 */
#include "base/concurrency/task_pool.h"

#include <pthread.h>

#include <exception>
#include <utility>

#include "base/log.h"

namespace pelr::base {

TaskPool::TaskPool(Clock& clock, TaskPoolOptions options)
    : clock_(clock), options_(std::move(options)) {}

TaskPool::~TaskPool() {
  std::map<std::uint64_t, std::thread> threads;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_available_.notify_all();
    // Tasks may spawn tasks while we wait, so wait for the workers to end before
    // taking the threads to join.
    settled_.wait(lock, [&] { return alive_ == 0; });
    threads.swap(threads_);
  }
  for (auto& [id, thread] : threads) thread.join();
}

void TaskPool::spawn(Task task) {
  std::vector<std::thread> retired;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // A notified worker counts as idle until it gets the mutex back, so the test compares with the
    // whole queue: with one idle worker, a first task wakes it, and a second arriving before it
    // runs makes 1 < 2 and starts a thread.
    if (idle_ + starting_ >= queue_.size()) {
      work_available_.notify_one();
    } else {
      std::uint64_t id = next_id_++;
      try {
        threads_.emplace(id, std::thread(&TaskPool::work, this, id));
      } catch (...) {
        // The mutex is still held, so the last entry is this task; leaving it would queue a task
        // without a worker.
        queue_.pop_back();
        throw;
      }
      // The new thread blocks on the mutex in work() until this spawn releases it, so the count is
      // raised before it is lowered there.
      ++starting_;
      ++alive_;
    }
    retired = take_retired();
  }
  for (auto& thread : retired) thread.join();
}

void TaskPool::wait_idle() {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

std::size_t TaskPool::workers() const {
  std::lock_guard lock(mutex_);
  return alive_;
}

std::size_t TaskPool::idle_workers() const {
  std::lock_guard lock(mutex_);
  return idle_;
}

void TaskPool::work(std::uint64_t id) {
  pthread_setname_np(pthread_self(), "pelr-task");
  std::unique_lock lock(mutex_);
  --starting_;
  for (;;) {
    if (!queue_.empty()) {
      Task task = std::move(queue_.front());
      queue_.pop_front();
      // Counted under the same lock as the removal, so wait_idle cannot see a task as neither
      // queued nor running.
      ++running_;
      lock.unlock();
      run(task);
      task = nullptr;  // its captures are released outside the lock too
      lock.lock();
      --running_;
      settled_.notify_all();
      continue;
    }
    // Reached with an empty queue only, so stopping still runs the tasks already queued.
    if (stopping_) break;
    ++idle_;
    settled_.notify_all();
    bool woken =
        clock_.wait_until(work_available_, lock, clock_.steady_now() + options_.idle_timeout,
                          [&] { return !queue_.empty() || stopping_; });
    --idle_;
    if (!woken) break;
  }
  --alive_;
  // A thread cannot join itself, so it leaves its id for take_retired().
  retired_.push_back(id);
  settled_.notify_all();
}

void TaskPool::run(Task& task) {
  try {
    task();
  } catch (const std::exception& e) {
    log_error(options_.log_target, "a task ended with an exception", {{"error", e.what()}});
  } catch (...) {
    log_error(options_.log_target, "a task ended with an exception",
              {{"error", "an exception of unknown type"}});
  }
}

std::vector<std::thread> TaskPool::take_retired() {
  std::vector<std::thread> threads;
  for (std::uint64_t id : retired_) {
    auto node = threads_.extract(id);
    if (!node.empty()) threads.push_back(std::move(node.mapped()));
  }
  retired_.clear();
  return threads;
}

}  // namespace pelr::base
