#include "host/notification_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelr::host {
namespace {

Uuid id(char digit) {
  return *Uuid::parse(std::string(8, digit) + "-" + std::string(4, digit) + "-4" +
                      std::string(3, digit) + "-8" + std::string(3, digit) + "-" +
                      std::string(12, digit));
}

// "11111111-1111-4111-8111-111111111111" and so on.
std::string id_text(char digit) {
  return id(digit).to_string();
}

domain::chat::ChatMessage assistant_turn() {
  domain::chat::ChatMessage message;
  message.id = id('3');
  message.matter_id = id('1');
  message.role = domain::chat::ChatRole::kAssistant;
  message.content = "Answer [1]\n<<<CITATIONS>>>";
  message.status = domain::chat::TurnStatus::kFailed;
  message.provider = "anthropic";
  message.model = "m";
  message.error = "could not reach anthropic: timed out";
  message.created_at = *UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00.250Z");
  return message;
}

TEST(NotificationJson, EveryVariantHasItsEventAndPayload) {
  domain::chat::ChatMessage completed = assistant_turn();
  completed.status = domain::chat::TurnStatus::kCompleted;
  completed.error.reset();
  const std::string completed_json =
      R"({"id":")" + id_text('3') + R"(","matterId":")" + id_text('1') +
      R"(","role":"assistant","content":"Answer [1]\n<<<CITATIONS>>>","status":"completed",)"
      R"("provider":"anthropic","model":"m","citations":[],"createdAt":"2025-03-01T09:15:00.250Z"})";
  const std::string failed_json =
      R"({"id":")" + id_text('3') + R"(","matterId":")" + id_text('1') +
      R"(","role":"assistant","content":"Answer [1]\n<<<CITATIONS>>>","status":"failed",)"
      R"("provider":"anthropic","model":"m","error":"could not reach anthropic: timed out",)"
      R"("citations":[],"createdAt":"2025-03-01T09:15:00.250Z"})";

  domain::tabular::TabularCell cell{.row_document_id = id('4'),
                                    .column_id = id('5'),
                                    .state = domain::GenerationState::kDone,
                                    .value = "Yes"};
  readmodel::SectionContent content{
      .section_id = id('6'), .state = domain::GenerationState::kDone, .text = "Clause 1."};

  struct Case {
    Notification notification;
    WebviewEvent event;
  };
  for (const Case& c : std::vector<Case>{
           {DataReceived{}, {"data-received", R"("matter")"}},
           {DataReady{}, {"data-ready", R"("matter")"}},
           {ChatToken{id('1'), id('3'), "Hel\"lo\n"},
            {"chat-token", R"({"matterId":")" + id_text('1') + R"(","messageId":")" + id_text('3') +
                               R"(","token":"Hel\"lo\n"})"}},
           {ChatCompleted{id('1'), completed},
            {"chat-completed",
             R"({"matterId":")" + id_text('1') + R"(","message":)" + completed_json + "}"}},
           {ChatFailed{id('1'), assistant_turn(), "could not reach anthropic: timed out"},
            {"chat-failed", R"({"matterId":")" + id_text('1') + R"(","message":)" + failed_json +
                                R"(,"error":"could not reach anthropic: timed out"})"}},
           {TableCellStarted{id('2'), id('4'), id('5')},
            {"table-cell-started", R"({"tableId":")" + id_text('2') + R"(","rowDocumentId":")" +
                                       id_text('4') + R"(","columnId":")" + id_text('5') +
                                       R"("})"}},
           {TableCellDone{id('2'), cell},
            {"table-cell-done",
             R"({"tableId":")" + id_text('2') + R"(","cell":{"rowDocumentId":")" + id_text('4') +
                 R"(","columnId":")" + id_text('5') + R"(","state":"done","value":"Yes"}})"}},
           {TableCellFailed{id('2'), id('4'), id('5'), "no key"},
            {"table-cell-failed", R"({"tableId":")" + id_text('2') + R"(","rowDocumentId":")" +
                                      id_text('4') + R"(","columnId":")" + id_text('5') +
                                      R"(","error":"no key"})"}},
           {DraftSectionStarted{id('7'), id('6')},
            {"draft-section-started",
             R"({"draftId":")" + id_text('7') + R"(","sectionId":")" + id_text('6') + R"("})"}},
           {DraftSectionDone{id('7'), content},
            {"draft-section-done", R"({"draftId":")" + id_text('7') +
                                       R"(","content":{"sectionId":")" + id_text('6') +
                                       R"(","state":"done","text":"Clause 1."}})"}},
           {DraftSectionFailed{id('7'), id('6'), "model refused"},
            {"draft-section-failed", R"({"draftId":")" + id_text('7') + R"(","sectionId":")" +
                                         id_text('6') + R"(","error":"model refused"})"}},
       }) {
    EXPECT_EQ(webview_event(c.notification), c.event) << c.event.name;
  }
}

TEST(NotificationJson, AbsentOptionalMembersAreLeftOut) {
  json::Writer cell_writer;
  serialize_tabular_cell(cell_writer, {.row_document_id = id('4'),
                                       .column_id = id('5'),
                                       .state = domain::GenerationState::kGenerating});
  EXPECT_EQ(cell_writer.take(), R"({"rowDocumentId":")" + id_text('4') + R"(","columnId":")" +
                                    id_text('5') + R"(","state":"generating"})");

  json::Writer full_cell;
  serialize_tabular_cell(full_cell,
                         {.row_document_id = id('4'),
                          .column_id = id('5'),
                          .state = domain::GenerationState::kError,
                          .value = "v",
                          .citation = domain::citations::CitationRef{.number = 2, .label = "[2]"},
                          .error = "e"});
  EXPECT_EQ(full_cell.take(), R"({"rowDocumentId":")" + id_text('4') + R"(","columnId":")" +
                                  id_text('5') +
                                  R"(","state":"error","value":"v","citation":{"number":2,)"
                                  R"("label":"[2]"},"error":"e"})");

  json::Writer content_writer;
  serialize_section_content(content_writer,
                            {.section_id = id('6'), .state = domain::GenerationState::kPending});
  EXPECT_EQ(content_writer.take(), R"({"sectionId":")" + id_text('6') + R"(","state":"pending"})");

  domain::chat::ChatMessage bare;
  bare.id = id('3');
  bare.matter_id = id('1');
  bare.content = "hi";
  bare.created_at = *UtcTime::parse_rfc3339_strict("2025-03-01T09:15:00Z");
  EXPECT_EQ(webview_event(ChatCompleted{id('1'), bare}).payload,
            R"({"matterId":")" + id_text('1') + R"(","message":{"id":")" + id_text('3') +
                R"(","matterId":")" + id_text('1') +
                R"(","role":"user","content":"hi","status":"completed","citations":[],)"
                R"("createdAt":"2025-03-01T09:15:00Z"}})");
}

}  // namespace
}  // namespace pelr::host
