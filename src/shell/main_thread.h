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
//
// Events may be lost, replies never: while the main thread is busy (a modal
// dialog, a long garbage collection in the page) at most kMaxPendingLossy
// lossy items wait; posting one more discards the oldest of them, as the
// notification bus does, so a stalled window holds a bounded backlog.
class MainThreadQueue : public std::enable_shared_from_this<MainThreadQueue> {
 public:
  static constexpr std::size_t kMaxPendingLossy = 256;

  static std::shared_ptr<MainThreadQueue> create();

  // Queues `work`; it runs on the main thread, after everything posted before.
  void post(std::function<void()> work);

  // Queues `work` like post, but it may be discarded unrun (and freed at
  // once) when kMaxPendingLossy newer lossy items are posted before it runs.
  void post_lossy(std::function<void()> work);

 private:
  struct Item {
    std::function<void()> work;
    bool lossy;
  };

  MainThreadQueue() = default;
  void push(Item item);
  static int drain(void* self);

  std::mutex mutex_;  // guards queue_, lossy_pending_ and scheduled_
  std::deque<Item> queue_;
  std::size_t lossy_pending_ = 0;  // lossy items in queue_
  bool scheduled_ = false;
};

}  // namespace pelr::shell
