/*
 * Turns one notification from the bus into an event name and one JSON value as text. webview_event
 * picks the handler for the variant's alternative; a handler whose notification has members fills
 * a local Payload and passes it to event(), which closes the object and takes its text. Nested
 * cells and section contents go through the serialize functions, straight into the same writer.
 * Each call has its own writer, so calls share no state.
 */
#include "host/notification_json.h"

#include "base/json/codec.h"
#include "domain/overloaded.h"

namespace pelr::host {

namespace {

// Writes the payload object of one event, member by member.
class Payload {
 public:
  // The object opened here is closed by take(), so the text is not complete JSON before that call.
  Payload() { w_.begin_object(); }

  // Like text() and record(), returns the payload itself, so that calls chain; the order of the
  // calls is the order of the members in the JSON.
  Payload& id(std::string_view key, const Uuid& id) {
    w_.key(key);
    json::encode(w_, id);
    return *this;
  }
  Payload& text(std::string_view key, std::string_view text) {
    w_.key(key);
    w_.string(text);
    return *this;
  }
  // `write` must write exactly one JSON value: the key is already out when it runs, and nothing
  // here checks what follows it.
  template <class Write>
  Payload& record(std::string_view key, Write write) {
    w_.key(key);
    write(w_);
    return *this;
  }

  // To be called once, as the last call: it closes the object and gives up the writer's text.
  std::string take() {
    w_.end_object();
    return w_.take();
  }

 private:
  json::Writer w_;
};

WebviewEvent event(std::string_view name, Payload& payload) {
  return WebviewEvent{std::string(name), payload.take()};
}

}  // namespace

void serialize_tabular_cell(json::Writer& w, const domain::tabular::TabularCell& cell) {
  w.begin_object();
  w.key("rowDocumentId");
  json::encode(w, cell.row_document_id);
  w.key("columnId");
  json::encode(w, cell.column_id);
  w.key("state");
  json::encode(w, cell.state);
  // The key is written inside the test, together with its value: a key with nothing after it would
  // not be valid JSON.
  if (cell.value) {
    w.key("value");
    w.string(*cell.value);
  }
  if (cell.citation) {
    w.key("citation");
    json::encode(w, *cell.citation);
  }
  if (cell.error) {
    w.key("error");
    w.string(*cell.error);
  }
  w.end_object();
}

void serialize_section_content(json::Writer& w, const readmodel::SectionContent& content) {
  w.begin_object();
  w.key("sectionId");
  json::encode(w, content.section_id);
  w.key("state");
  json::encode(w, content.state);
  if (content.text) {
    w.key("text");
    w.string(*content.text);
  }
  if (content.error) {
    w.key("error");
    w.string(*content.error);
  }
  w.end_object();
}

WebviewEvent webview_event(const Notification& notification) {
  // There is one handler for each alternative and no catch-all, so a new alternative in
  // Notification does not compile until it gets a handler here.
  return std::visit(
      domain::overloaded{
          [](const DataReceived&) {
            // The payload is JSON text already, so the inner quotes belong to it: without them it
            // would be a bare word, which is no JSON value.
            return WebviewEvent{"data-received", "\"matter\""};
          },
          [](const DataReady&) {
            return WebviewEvent{"data-ready", "\"matter\""};
          },
          [](const ChatToken& n) {
            // For the token "Hello" the payload has the form
            // {"matterId":"...","messageId":"...","token":"Hello"}.
            Payload p;
            p.id("matterId", n.matter_id).id("messageId", n.message_id).text("token", n.token);
            return event("chat-token", p);
          },
          [](const ChatCompleted& n) {
            Payload p;
            // The lambda may capture by reference because record() runs it before returning and
            // does not keep it.
            p.id("matterId", n.matter_id).record("message", [&](json::Writer& w) {
              json::encode(w, n.message);
            });
            return event("chat-completed", p);
          },
          [](const ChatFailed& n) {
            Payload p;
            p.id("matterId", n.matter_id)
                .record("message", [&](json::Writer& w) { json::encode(w, n.message); })
                .text("error", n.error);
            return event("chat-failed", p);
          },
          [](const TableCellStarted& n) {
            Payload p;
            p.id("tableId", n.table_id)
                .id("rowDocumentId", n.row_document_id)
                .id("columnId", n.column_id);
            return event("table-cell-started", p);
          },
          [](const TableCellDone& n) {
            Payload p;
            p.id("tableId", n.table_id).record("cell", [&](json::Writer& w) {
              serialize_tabular_cell(w, n.cell);
            });
            return event("table-cell-done", p);
          },
          [](const TableCellFailed& n) {
            Payload p;
            p.id("tableId", n.table_id)
                .id("rowDocumentId", n.row_document_id)
                .id("columnId", n.column_id)
                .text("error", n.error);
            return event("table-cell-failed", p);
          },
          [](const DraftSectionStarted& n) {
            Payload p;
            p.id("draftId", n.draft_id).id("sectionId", n.section_id);
            return event("draft-section-started", p);
          },
          [](const DraftSectionDone& n) {
            Payload p;
            p.id("draftId", n.draft_id).record("content", [&](json::Writer& w) {
              serialize_section_content(w, n.content);
            });
            return event("draft-section-done", p);
          },
          [](const DraftSectionFailed& n) {
            Payload p;
            p.id("draftId", n.draft_id).id("sectionId", n.section_id).text("error", n.error);
            return event("draft-section-failed", p);
          },
      },
      notification);
}

}  // namespace pelr::host
