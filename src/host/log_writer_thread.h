#pragma once

// The non-blocking buffer in front of the log file: threads that log put their
// line in a bounded queue and go on at once; one log-writer thread takes the
// lines in order and writes each through the RedactingWriter. A line that finds
// the queue full is dropped, silently: logging never waits for the disk.
//
// The product keeps its one instance for the life of the process. The
// destructor (tests) writes what is queued, then ends the thread.
//
// try_push and flush may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "host/redacting_writer.h"

namespace pelr::host {

inline constexpr std::size_t kLogQueueCapacity = 128'000;

class LogWriterThread {
 public:
  explicit LogWriterThread(RedactingWriter writer, std::size_t capacity = kLogQueueCapacity);
  LogWriterThread(const LogWriterThread&) = delete;
  LogWriterThread& operator=(const LogWriterThread&) = delete;
  ~LogWriterThread();

  // Queues `line` (one formatted line with its line break); false when the
  // queue is full and the line was dropped.
  bool try_push(std::string line);

  // Waits, at most `timeout`, until every line queued before the call has been
  // written; true when they have. For an orderly exit: the lines of a failed
  // start-up reach the file before the process ends.
  bool flush(std::chrono::milliseconds timeout);

 private:
  void run();

  RedactingWriter writer_;  // used by the writer thread only
  const std::size_t capacity_;
  std::mutex mutex_;  // guards the fields below
  std::condition_variable queued_;
  std::condition_variable written_;
  std::deque<std::string> queue_;
  std::uint64_t pushed_ = 0;         // lines queued so far
  std::uint64_t written_count_ = 0;  // lines taken and written (or failed) so far
  bool stopping_ = false;
  std::thread thread_;  // the log-writer thread; last, so it starts after the rest
};

}  // namespace pelr::host
