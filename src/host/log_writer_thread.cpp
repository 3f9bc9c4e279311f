/*
 * Moves log lines from many threads to one writing thread through a bounded queue, with two
 * counters that let a flush know when earlier lines are done.
 */
#include "host/log_writer_thread.h"

#include <pthread.h>

#include <cstdio>
#include <utility>

namespace pelr::host {

LogWriterThread::LogWriterThread(RedactingWriter writer, std::size_t capacity)
    : writer_(std::move(writer)), capacity_(capacity), thread_([this] { run(); }) {}

LogWriterThread::~LogWriterThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  thread_.join();
}

bool LogWriterThread::try_push(std::string line) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(line));
    ++pushed_;
  }
  queued_.notify_one();
  return true;
}

bool LogWriterThread::flush(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // With 5 lines pushed and 3 written this waits for 5; later pushes do not extend the wait. An
  // empty queue would prove less, as the last line may still be being written.
  const std::uint64_t target = pushed_;
  return written_.wait_for(lock, timeout, [&] { return written_count_ >= target; });
}

void LogWriterThread::run() {
  pthread_setname_np(pthread_self(), "log-writer");
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    // Checked after the wait, so a stop still drains the queue first.
    if (queue_.empty()) return;
    std::string line = std::move(queue_.front());
    queue_.pop_front();
    // Writing happens unlocked, so loggers can queue meanwhile.
    lock.unlock();
    if (auto written = writer_.write_all(line); !written) {
      std::fprintf(stderr, "Unable to write a line to the log file: %s\n",
                   written.error().message().c_str());
    }
    lock.lock();
    // Failed writes count too, or a flush would wait for them until its timeout.
    ++written_count_;
    written_.notify_all();
  }
}

}  // namespace pelr::host
