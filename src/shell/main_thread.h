#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace pelr::shell {

// Hands work from any thread to the GTK main thread, strictly in the order it
// was posted: every reply and every event goes through the one queue at one
// priority, so nothing overtakes anything posted before it (mixing GLib's
// immediate invoke with idle sources would reorder them). Thread-safe.
// Work still queued when the process ends is dropped.
class MainThreadQueue : public std::enable_shared_from_this<MainThreadQueue> {
 public:
  static std::shared_ptr<MainThreadQueue> create();

  // Queues `work`; it runs on the main thread, after everything posted before.
  void post(std::function<void()> work);

 private:
  MainThreadQueue() = default;
  static int drain(void* self);

  std::mutex mutex_;  // guards queue_ and scheduled_
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
};

}  // namespace pelr::shell
