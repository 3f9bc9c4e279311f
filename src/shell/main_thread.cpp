/*
 * Both posting calls end in push, which appends under the mutex and schedules one GLib idle source
 * per backlog. drain takes that backlog in one swap and runs it unlocked, so work that posts again
 * lands in the emptied queue and schedules a new source.
 */
#include "shell/main_thread.h"

#include <glib.h>

#include <algorithm>

namespace pelr::shell {

std::shared_ptr<MainThreadQueue> MainThreadQueue::create() {
  return std::shared_ptr<MainThreadQueue>(new MainThreadQueue());
}

void MainThreadQueue::post(std::function<void()> work) {
  push(Item{std::move(work), false});
}

void MainThreadQueue::post_lossy(std::function<void()> work) {
  push(Item{std::move(work), true});
}

void MainThreadQueue::push(Item item) {
  std::function<void()> discarded;  // freed after the lock is released
  std::lock_guard lock(mutex_);
  // The item is counted before it is queued: with 256 waiting, the 257th gets here, so an older
  // lossy one is certain to be found.
  if (item.lossy && ++lossy_pending_ > kMaxPendingLossy) {
    auto oldest = std::ranges::find_if(queue_, &Item::lossy);
    discarded = std::move(oldest->work);
    queue_.erase(oldest);
    --lossy_pending_;
  }
  queue_.push_back(std::move(item));
  if (scheduled_) return;
  scheduled_ = true;
  // The source holds a reference to the queue until it has drained.
  auto* keep = new std::shared_ptr<MainThreadQueue>(shared_from_this());
  g_idle_add_full(G_PRIORITY_DEFAULT, &MainThreadQueue::drain, keep,
                  [](void* data) { delete static_cast<std::shared_ptr<MainThreadQueue>*>(data); });
}

int MainThreadQueue::drain(void* data) {
  MainThreadQueue& self = **static_cast<std::shared_ptr<MainThreadQueue>*>(data);
  std::deque<Item> batch;
  {
    std::lock_guard lock(self.mutex_);
    batch.swap(self.queue_);
    self.lossy_pending_ = 0;
    // Cleared under the same lock as the swap; a post falling between the two would otherwise wait
    // with no source to run it.
    self.scheduled_ = false;
  }
  for (auto& item : batch) item.work();
  return G_SOURCE_REMOVE;
}

}  // namespace pelr::shell
