#pragma once

// The event bridge: receives every notification of the bus and emits it to the
// front end as a webview event (notification_json.h), one at a time, in the
// order the bus received them.
//
// Notifications overwritten before the bridge took them (more than 256 behind)
// are lost without a trace: no event, no log line; the bridge goes on with the
// oldest one the bus still holds. What `emit` does with an event (a page that
// does not listen, a failure) is its own affair: the bridge goes on. The
// bridge ends when every sender of the bus is gone.

#include <functional>
#include <string>

#include "host/notification.h"

namespace pelr::host {

// Hands one event to the front end; called on the bridge's thread.
using EmitEvent = std::function<void(std::string name, std::string payload_json)>;

// The bridge loop on the calling thread; returns when the bus is closed.
void run_event_bridge(NotificationReceiver receiver, const EmitEvent& emit);

// Runs the bridge loop on a detached thread of its own.
void start_event_bridge(NotificationReceiver receiver, EmitEvent emit);

}  // namespace pelr::host
