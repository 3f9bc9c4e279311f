#pragma once

// The notification bus: how long-running work (a chat reply, a table run, a
// section drafting run) reports progress to the front end. Publishers send a
// `Notification` on the bus; the event bridge (event_bridge.h) turns each into
// a webview event.
//
// The bus is a broadcast channel of capacity 256 with exactly one receiver,
// the bridge's. A send never waits: when 256 notifications wait unreceived,
// the oldest is overwritten and lost. A send fails only when the receiver is
// gone, and every publisher ignores that failure and carries on.
//
//   auto [sender, receiver] = open_notification_bus();
//   static_cast<void>(sender.send(ChatToken{matter_id, message_id, "Hello"}));
//
// Senders are copyable and thread-safe; a task that outlives its command keeps
// its own copy.

#include <string>
#include <utility>
#include <variant>

#include "base/concurrency/broadcast.h"
#include "base/uuid.h"
#include "domain/chat/chat_message.h"
#include "domain/tabular/tabular_grid.h"
#include "readmodel/records.h"

namespace pelr::host {

inline constexpr std::size_t kNotificationBusCapacity = 256;

// Nothing publishes these two; the bridge still maps them.
struct DataReceived {};
struct DataReady {};

struct ChatToken {
  Uuid matter_id;
  Uuid message_id;  // the assistant message being streamed
  std::string token;
};

struct ChatCompleted {
  Uuid matter_id;
  domain::chat::ChatMessage message;
};

struct ChatFailed {
  Uuid matter_id;
  domain::chat::ChatMessage message;
  std::string error;
};

struct TableCellStarted {
  Uuid table_id;
  Uuid row_document_id;
  Uuid column_id;
};

struct TableCellDone {
  Uuid table_id;
  domain::tabular::TabularCell cell;
};

struct TableCellFailed {
  Uuid table_id;
  Uuid row_document_id;
  Uuid column_id;
  std::string error;
};

struct DraftSectionStarted {
  Uuid draft_id;
  Uuid section_id;
};

struct DraftSectionDone {
  Uuid draft_id;
  readmodel::SectionContent content;
};

struct DraftSectionFailed {
  Uuid draft_id;
  Uuid section_id;
  std::string error;
};

using Notification = std::variant<DataReceived, DataReady, ChatToken, ChatCompleted, ChatFailed,
                                  TableCellStarted, TableCellDone, TableCellFailed,
                                  DraftSectionStarted, DraftSectionDone, DraftSectionFailed>;

using NotificationBus = base::Broadcast<Notification>;
using NotificationSender = NotificationBus::Sender;
using NotificationReceiver = NotificationBus::Receiver;

// A new bus of kNotificationBusCapacity with its one receiver.
inline std::pair<NotificationSender, NotificationReceiver> open_notification_bus() {
  return NotificationBus::open(kNotificationBusCapacity);
}

}  // namespace pelr::host
