/*
 * Pulls notifications off the bus in a loop and hands them, converted to named events, to a
 * callback, on the calling thread or on a detached one.
 */
#include "host/event_bridge.h"

#include <pthread.h>

#include <thread>
#include <utility>

#include "host/notification_json.h"

namespace pelr::host {

void run_event_bridge(NotificationReceiver receiver, const EmitEvent& emit) {
  for (;;) {
    base::BroadcastReceipt<Notification> receipt = receiver.receive();
    switch (receipt.status) {
      case base::BroadcastStatus::kClosed:
        return;
      case base::BroadcastStatus::kLagged:
        // A lagged receipt brings nothing to emit, so the loop just receives again.
        continue;
      case base::BroadcastStatus::kReceived: {
        WebviewEvent event = webview_event(*receipt.value);
        try {
          emit(std::move(event.name), std::move(event.payload));
        } catch (...) {
          // A failed emit loses this one notification only.
        }
        break;
      }
    }
  }
}

void start_event_bridge(NotificationReceiver receiver, EmitEvent emit) {
  // The thread outlives this call, so it owns both objects; mutable lets the receiver be moved on.
  std::thread([receiver = std::move(receiver), emit = std::move(emit)]() mutable {
    pthread_setname_np(pthread_self(), "event-bridge");
    run_event_bridge(std::move(receiver), emit);
  }).detach();
}

}  // namespace pelr::host
