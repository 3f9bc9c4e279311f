// The JSON of a chat turn as read back from its row: keys in their order,
// absent texts left out, times with "Z".

#include <gtest/gtest.h>

#include "base/json/codec.h"
#include "domain/chat/chat_message.h"
#include "readmodel_test_support.h"

namespace pelr::readmodel::testing {
namespace {

namespace chat = d::chat;
namespace citations = d::citations;

TEST(ChatMessageJson, KeysInOrderAndAbsentTextsLeftOut) {
  chat::ChatMessage m{.id = id(1),
                      .matter_id = id(2),
                      .role = chat::ChatRole::kUser,
                      .content = "Is it \"signed\"?",
                      .status = chat::TurnStatus::kCompleted,
                      .provider = std::nullopt,
                      .model = std::nullopt,
                      .error = std::nullopt,
                      .citations = {},
                      .created_at = at("2025-03-01T09:15:00.250+00:00")};
  // The three absent texts give no key at all, while the empty citation list is still written as
  // []. The +00:00 of the given time comes out as Z, with its three decimals kept.
  EXPECT_EQ(json::write(m), R"({"id":")" + id_text(1) + R"(","matterId":")" + id_text(2) +
                                R"(","role":"user","content":"Is it \"signed\"?",)"
                                R"("status":"completed","citations":[],)"
                                R"("createdAt":"2025-03-01T09:15:00.250Z"})");

  m.role = chat::ChatRole::kAssistant;
  m.status = chat::TurnStatus::kFailed;
  m.provider = "anthropic";
  // Empty but present, so its key is written with "" where an absent model would have none.
  m.model = "";
  m.error = "stopped";
  // No document id is given, so the citation's JSON goes from label straight to span.
  m.citations = {{{1, "[1]", std::nullopt, "q"}, citations::VerificationStatus::kNotFound}};
  const std::string text = json::write(m);
  EXPECT_NE(text.find(R"("status":"failed","provider":"anthropic","model":"","error":"stopped",)"
                      R"("citations":[{"citation":{"number":1,"label":"[1]","span":"q"},)"
                      R"("verification":"not-found"}],"createdAt")"),
            std::string::npos)
      << text;
  // A failed read becomes a default message, which differs from m, so it fails the comparison
  // instead of being dereferenced.
  EXPECT_EQ(json::read_text<chat::ChatMessage>(text).value_or(chat::ChatMessage{}), m);
}

}  // namespace
}  // namespace pelr::readmodel::testing
