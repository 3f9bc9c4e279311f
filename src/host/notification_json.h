#pragma once

// The webview event of each notification and the JSON forms of the records
// that event payloads and command results carry.
//
//   variant              event name              payload members, in order
//   DataReceived         data-received           the JSON string "matter"
//   DataReady            data-ready              the JSON string "matter"
//   ChatToken            chat-token              matterId, messageId, token
//   ChatCompleted        chat-completed          matterId, message (ChatMessage)
//   ChatFailed           chat-failed             matterId, message, error
//   TableCellStarted     table-cell-started      tableId, rowDocumentId, columnId
//   TableCellDone        table-cell-done         tableId, cell (TabularCell)
//   TableCellFailed      table-cell-failed       tableId, rowDocumentId, columnId, error
//   DraftSectionStarted  draft-section-started   draftId, sectionId
//   DraftSectionDone     draft-section-done      draftId, content (SectionContent)
//   DraftSectionFailed   draft-section-failed    draftId, sectionId, error
//
// Payload members are always present; nested records leave their absent
// optional members out, never writing null:
//   TabularCell     rowDocumentId, columnId, state, value?, citation?, error?
//   SectionContent  sectionId, state, text?, error?
//   ChatMessage     as domain/chat/chat_message.h writes it
// UUIDs are lower-case hyphenated; states are their names as JSON strings.
//
// Pure; any thread.

#include <string>

#include "base/json/writer.h"
#include "host/notification.h"

namespace pelr::host {

struct WebviewEvent {
  std::string name;
  std::string payload;  // one JSON value

  friend bool operator==(const WebviewEvent&, const WebviewEvent&) = default;
};

WebviewEvent webview_event(const Notification& notification);

// The record writers, shared with the commands whose results hold these records.
void serialize_tabular_cell(json::Writer& w, const domain::tabular::TabularCell& cell);
void serialize_section_content(json::Writer& w, const readmodel::SectionContent& content);

}  // namespace pelr::host
