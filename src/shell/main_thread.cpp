#include "shell/main_thread.h"

#include <glib.h>

namespace pelr::shell {

std::shared_ptr<MainThreadQueue> MainThreadQueue::create() {
  return std::shared_ptr<MainThreadQueue>(new MainThreadQueue());
}

void MainThreadQueue::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
  if (scheduled_) return;
  scheduled_ = true;
  // The source holds a reference to the queue until it has drained.
  auto* keep = new std::shared_ptr<MainThreadQueue>(shared_from_this());
  g_idle_add_full(G_PRIORITY_DEFAULT, &MainThreadQueue::drain, keep,
                  [](void* data) { delete static_cast<std::shared_ptr<MainThreadQueue>*>(data); });
}

int MainThreadQueue::drain(void* data) {
  MainThreadQueue& self = **static_cast<std::shared_ptr<MainThreadQueue>*>(data);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(self.mutex_);
    batch.swap(self.queue_);
    self.scheduled_ = false;
  }
  for (auto& work : batch) work();
  return G_SOURCE_REMOVE;
}

}  // namespace pelr::shell
