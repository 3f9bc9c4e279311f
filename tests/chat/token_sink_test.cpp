#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/chat_reply.h"

namespace pelr::chat {
namespace {

const Uuid kMatter = *Uuid::parse("11111111-0000-4000-8000-000000000001");
const Uuid kMessage = *Uuid::parse("22222222-0000-4000-8000-000000000002");

providers::StreamEvent delta(std::string text) {
  return providers::MessageChunk{
      providers::TextContent{std::move(text), std::nullopt, std::nullopt}};
}

// The tokens a sink publishes for `deltas`, and the text it keeps.
std::pair<std::vector<std::string>, std::string> run(const std::vector<std::string>& deltas) {
  auto [sender, receiver] = host::open_notification_bus();
  auto sink = std::make_unique<TokenSink>(std::move(sender), kMatter, kMessage);
  sink->forward_chat_token(providers::Usage{.input_tokens = 3});
  for (const std::string& d : deltas) sink->forward_chat_token(delta(d));
  sink->forward_chat_token(providers::Stop{providers::StopReason::kCompleted});
  const std::string text = sink->text();
  sink.reset();  // the last sender: the receiver sees the end
  std::vector<std::string> tokens;
  for (;;) {
    auto receipt = receiver.receive();
    if (!receipt.value) break;
    const auto& token = std::get<host::ChatToken>(*receipt.value);
    EXPECT_EQ(token.matter_id, kMatter);
    EXPECT_EQ(token.message_id, kMessage);
    tokens.push_back(token.token);
  }
  return {tokens, text};
}

// The rule as written: a delta is published unless the whole text, before it
// or with it, holds the marker.
std::vector<std::string> expected_tokens(const std::vector<std::string>& deltas) {
  std::vector<std::string> tokens;
  std::string text;
  for (const std::string& d : deltas) {
    const bool had = contains_citations_marker(text);
    text += d;
    if (!had && !contains_citations_marker(text) && !d.empty()) tokens.push_back(d);
  }
  return tokens;
}

TEST(TokenSink, StopsAtTheDeltaThatCompletesTheMarkerWhereverItIsSplit) {
  const std::string reply =
      "The notice period is 48 hours [1].\n\n<<<CITATIONS>>>\n1\tid\tforty-eight hours\n"
      "<<<END CITATIONS>>>";
  const std::size_t marker = reply.find("<<<CITATIONS>>>");
  // Three deltas: cut before the marker, at every byte inside it, and after.
  for (std::size_t cut = marker - 2; cut <= marker + 16; ++cut) {
    std::vector<std::string> deltas{reply.substr(0, 10), reply.substr(10, cut - 10),
                                    reply.substr(cut)};
    auto [tokens, text] = run(deltas);
    EXPECT_EQ(tokens, expected_tokens(deltas)) << "cut at " << cut;
    EXPECT_EQ(text, reply);
  }
  // One byte per delta: exactly the prose before the marker's last byte.
  std::vector<std::string> bytes;
  for (char c : reply) bytes.emplace_back(1, c);
  auto [tokens, text] = run(bytes);
  EXPECT_EQ(tokens, expected_tokens(bytes));
  EXPECT_EQ(tokens.size(), marker + std::string("<<<CITATIONS>>>").size() - 1);
}

TEST(TokenSink, TableOfReplies) {
  struct Case {
    std::vector<std::string> deltas;
    std::vector<std::string> tokens;
  };
  for (const Case& c : std::vector<Case>{
           {{"Plain ", "answer", "."}, {"Plain ", "answer", "."}},
           {{"Yes.\n\n<<<CITATIONS>>>\n1\tx\ty"}, {}},
           {{"Yes. ", "<<<CITA", "TIONS>>>", "\n1"}, {"Yes. ", "<<<CITA"}},
           {{"<<<CITATIONS>>>", "more", "<<<CITATIONS>>>"}, {}},
           {{"a", "", "b"}, {"a", "b"}},
           {{"<<<citations>>> is not the marker"}, {"<<<citations>>> is not the marker"}},
       }) {
    EXPECT_EQ(run(c.deltas).first, c.tokens) << c.deltas.front();
  }
}

}  // namespace
}  // namespace pelr::chat
