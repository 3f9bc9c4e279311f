// The chat commands on a started application, against the fake model
// provider over HTTP and the fixture documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/log_capture.h"
#include "chat/chat_reply.h"
#include "chat/role_parts.h"
#include "chat_test_support.h"
#include "providers/provider_client.h"

namespace pelr::chat::testing {
namespace {

// Holds a straight apostrophe. A later test cites the same words with a curly one, and both must
// be found in the memo.
const std::string kMemoQuote = "forty-eight hours' written notice";
const std::string kInventedQuote = "the tenant may withhold rent at will";

// A reply in `pieces` whose citation block cites `document` twice: a quote
// the memo holds, then one it does not.
std::vector<std::string> cited_reply(const Uuid& document) {
  const std::string id = document.to_string();
  // The opening marker is split over two pieces, so the code that holds back the block has to
  // recognise it across deltas. Each citation line is a number, a document id and a quote, parted
  // by tabs.
  return {"The landlord ",
          "must give notice [1].",
          " The tenant ",
          "may not withhold rent [2].\n\n<<<CITA",
          "TIONS>>>\n1\t" + id + "\t" + kMemoQuote + "\n",
          "2\t" + id + "\t" + kInventedQuote + "\n<<<END CITATIONS>>>"};
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

// The value must be an array, since the pointer is not checked. The result points into the value,
// so callers keep the thread or the request in a named variable while they use it.
const json::Array& array(const json::Value& v) {
  return *v.as_array();
}
// A field that is missing or not a string gives a marker, so a failed comparison shows it apart
// from an empty string.
std::string text(const json::Value& v, std::string_view key) {
  const std::string* s = v.get(key).as_string();
  return s ? *s : std::string("<absent>");
}

// Every text part of every message of one Anthropic request, with the
// system prompt first.
std::string request_text(const json::Value& body) {
  // The parts stay in JSON form, so a line break in a message appears as a backslash and an n.
  // Searches in this text have to be written the same way.
  std::string all = json::write(body.get("system"));
  for (const json::Value& message : array(body.get("messages"))) {
    all += "\n[" + text(message, "role") + "] " + json::write(message.get("content"));
  }
  return all;
}

using ChatCommands = ChatApp;

TEST_F(ChatCommands, TokensStreamInOrderAndTheCitationBlockNever) {
  const Uuid memo = attach("memo.pdf", "memo.pdf");
  const std::vector<std::string> reply = cited_reply(memo);
  // The reply is queued before the question is sent, because sending starts the call to the
  // provider.
  script(anthropic_sse(reply));

  const Uuid id = send("  May the landlord enter without notice?  ");
  const auto all = until_ended(id);

  // Up to the delta that completes the marker, which is withheld whole.
  EXPECT_EQ(tokens_of(all, id), (std::vector<std::string>{reply[0], reply[1], reply[2], reply[3]}));
  const auto ended =
      std::find_if(all.begin(), all.end(), [&](const auto& n) { return ended_id(n) == id; });
  const auto& completed = std::get<host::ChatCompleted>(*ended);
  EXPECT_EQ(completed.matter_id, matter_);
  // The announced message carries the whole reply with its raw block and no citations. Cutting the
  // block off and judging the quotes show in the thread that is read back below.
  EXPECT_EQ(completed.message.content, joined(reply));
  EXPECT_EQ(completed.message.status, domain::chat::TurnStatus::kCompleted);
  EXPECT_EQ(completed.message.provider, "anthropic");
  EXPECT_EQ(completed.message.model, "claude-test");
  EXPECT_TRUE(completed.message.citations.empty());

  // The model saw the governing law, the citation rules, the memo and the
  // question as typed.
  const auto requests = provider_requests();
  // One question makes exactly one provider call, so the checks that follow look at the complete
  // prompt.
  ASSERT_EQ(requests.size(), 1u);
  const std::string sent = request_text(requests[0]);
  EXPECT_NE(sent.find("governed by the law of England and Wales"), std::string::npos);
  EXPECT_NE(sent.find("write a citation block"), std::string::npos);
  EXPECT_NE(sent.find("<<<DOCUMENT id=" + memo.to_string() + " title="), std::string::npos);
  EXPECT_NE(sent.find("forty-eight hours"), std::string::npos);
  EXPECT_NE(sent.find("  May the landlord enter without notice?  "), std::string::npos);
  EXPECT_EQ(text(requests[0], "model"), "claude-test");

  // Read back: the question, then the answer cut before its block with one
  // verified and one unverified citation.
  const json::Value turns = thread();
  ASSERT_EQ(array(turns).size(), 2u);
  EXPECT_EQ(text(array(turns)[0], "role"), "user");
  EXPECT_EQ(text(array(turns)[0], "content"), "  May the landlord enter without notice?  ");
  const json::Value& answer = array(turns)[1];
  EXPECT_EQ(text(answer, "id"), id.to_string());
  EXPECT_EQ(text(answer, "content"),
            "The landlord must give notice [1]. The tenant may not withhold rent [2].");
  // Both citations keep their number, label and quote. Only the verdict differs, so an invented
  // quote stays visible and marked and is not dropped.
  EXPECT_EQ(json::write(answer.get("citations")),
            R"([{"citation":{"number":1,"label":"[1]","documentId":")" + memo.to_string() +
                R"(","span":")" + kMemoQuote + R"("},"verification":"verified"},)" +
                R"({"citation":{"number":2,"label":"[2]","documentId":")" + memo.to_string() +
                R"(","span":")" + kInventedQuote + R"("},"verification":"not-found"}])");
}

TEST_F(ChatCommands, AReplyCutOffIsStoredFailedWithItsErrorAndAnnouncedOnce) {
  struct Case {
    json::Object reply;
    std::vector<std::string> tokens;
    std::string content;
    std::string error;
  };
  // The first reply breaks off in the middle of the stream, after two tokens that must be kept.
  // The second is refused with status 400 before any text, so it ends with no tokens and empty
  // content.
  const std::vector<Case> cases{
      {json::Object{{"sse", anthropic_sse({"The lease ", "says"}, "Overloaded")}},
       {"The lease ", "says"},
       "The lease says",
       "anthropic: Overloaded"},
      {json::Object{{"status", 400},
                    {"json", *json::parse(R"({"error":{"message":"prompt is too long"}})")}},
       {},
       "",
       "anthropic: prompt is too long"},
  };
  std::vector<Uuid> ids;
  for (const Case& c : cases) {
    fake_.script("POST /v1/messages", json::Array{c.reply});
    ids.push_back(send("What does the lease say?"));
    // Waiting for each reply before the next question keeps the stored turns in question and
    // answer pairs, which the index further down relies on.
    until_ended(ids.back());
  }
  // A later reply that ends after both: every earlier announcement is in.
  script(anthropic_sse({"Fine."}));
  const Uuid last = send("Try again");
  const auto all = until_ended(last);

  const json::Value turns = thread();
  ASSERT_EQ(array(turns).size(), 6u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(tokens_of(all, ids[i]), c.tokens);
    // Counts endings of either sort, so a reply announced both as completed and as failed would
    // give 2 and be caught.
    const auto ends =
        std::count_if(all.begin(), all.end(), [&](const auto& n) { return ended_id(n) == ids[i]; });
    EXPECT_EQ(ends, 1);
    const auto failed = std::find_if(all.begin(), all.end(), [&](const auto& n) {
      return ended_id(n) == ids[i] && std::holds_alternative<host::ChatFailed>(n);
    });
    ASSERT_NE(failed, all.end());
    const auto& f = std::get<host::ChatFailed>(*failed);
    EXPECT_EQ(f.error, c.error);
    EXPECT_EQ(f.message.error, c.error);
    EXPECT_EQ(f.message.content, c.content);

    // Each question is followed by its answer, so the answer to case i is turn 2 * i + 1: turns 1
    // and 3 here, with the later reply at 5.
    const json::Value& stored = array(turns)[2 * i + 1];
    EXPECT_EQ(text(stored, "id"), ids[i].to_string());
    EXPECT_EQ(text(stored, "status"), "failed");
    EXPECT_EQ(text(stored, "error"), c.error);
    EXPECT_EQ(text(stored, "content"), c.content);
  }
  // Failed answers are not sent back to the model: the three questions
  // reach it as one user message.
  const auto requests = provider_requests();
  // The last request is the one made for the third question, when both failed answers were already
  // stored. With those left out, three user turns stand in a row and are merged with line breaks.
  const json::Value& messages = requests.back().get("messages");
  ASSERT_EQ(array(messages).size(), 1u);
  EXPECT_EQ(json::write(array(messages)[0].get("content")),
            "\"What does the lease say?\\nWhat does the lease say?\\nTry again\"");
}

TEST_F(ChatCommands, AnEndlessReplyIsCutAndStoredFailedWithTheTextThatArrived) {
  // This reply never finishes by itself, so the turn can end only if the application stops
  // reading.
  fake_.script("POST /v1/messages", json::Array{json::Object{{"endless", true}}});
  const Uuid id = send("Tell me everything.");
  const auto all = until_ended(id);
  const auto ended =
      std::find_if(all.begin(), all.end(), [&](const auto& n) { return ended_id(n) == id; });
  ASSERT_NE(ended, all.end());
  ASSERT_TRUE(std::holds_alternative<host::ChatFailed>(*ended));
  const std::string error =
      "anthropic: the reply passed 4 MiB, the most one answer may hold, and was cut off there";
  EXPECT_EQ(std::get<host::ChatFailed>(*ended).error, error);

  const json::Value turns = thread();
  ASSERT_EQ(array(turns).size(), 2u);
  const json::Value& stored = array(turns)[1];
  EXPECT_EQ(text(stored, "id"), id.to_string());
  EXPECT_EQ(text(stored, "status"), "failed");
  EXPECT_EQ(text(stored, "error"), error);
  const std::string content = text(stored, "content");
  // The kept text may not exceed 4,194,304 bytes and must come within 65,536 bytes of that. The
  // margin leaves room for a cut that falls between deltas, while the lower bound proves that the
  // text was not thrown away with the failure.
  EXPECT_LE(content.size(), 4u * 1024 * 1024);
  EXPECT_GT(content.size(), 4u * 1024 * 1024 - 64 * 1024);
  // Only the first 100 characters go into the failure message, which would otherwise print
  // megabytes.
  EXPECT_TRUE(content.starts_with("All work and no play")) << content.substr(0, 100);
}

// A real client whose reply breaks down inside the task after its first
// event, as an allocation that fails would.
class BreakingClient final : public providers::ModelClient {
 public:
  explicit BreakingClient(std::shared_ptr<const providers::ModelClient> inner)
      : inner_(std::move(inner)) {}
  std::string_view name() const override { return inner_->name(); }
  Result<providers::StopReason> stream(providers::ModelRequest request,
                                       std::span<const providers::OfferedTool> tools,
                                       const providers::EventSink& on_event) const override {
    // The count belongs to one call, so the client itself stays unchanged and each stream starts
    // again from zero. The callback may refer to it because the inner call runs within this
    // function.
    int events = 0;
    return inner_->stream(std::move(request), tools, [&](const providers::StreamEvent& e) {
      // Three events pass and the fourth throws. The exception leaves through the real client's
      // own streaming code, which is the path that a failed allocation would take.
      if (++events > 3) throw std::bad_alloc();
      return on_event(e);
    });
  }

 private:
  // Shared ownership keeps the real client alive for as long as the reply task holds this wrapper.
  std::shared_ptr<const providers::ModelClient> inner_;
};

TEST_F(ChatCommands, AReplyTaskThatThrowsStoresAndAnnouncesAFailedTurn) {
  // Capturing starts before the reply does, so the record made when the task fails cannot be
  // missed.
  actors::testing::LogCapture log;
  script(anthropic_sse({"Half ", "an answer", " never seen"}));
  auto client = providers::build_provider_client(*state_->key_store, "anthropic", "claude-test");
  ASSERT_TRUE(client) << client.error().message();
  const Uuid id = Uuid::new_v4();
  // The reply is started directly and not through the send command, so that the breaking client
  // can take the place of the usual one. No question is stored on this path.
  stream_chat_reply(ChatReply{
      .request = {.tag = matter_.to_string(),
                  .messages = merge_role_parts({{providers::MessageRole::kUser, text_part("Hi")}})},
      .provider = "anthropic",
      .model = "claude-test",
      .client = std::make_shared<BreakingClient>(std::move(*client)),
      .sink = std::make_shared<TokenSink>(state_->notifications, matter_, id),
      .commands = state_->commands,
      .notifications = state_->notifications,
      .message_id = id,
      .matter_id = matter_});

  const auto all = until_ended(id);
  const auto ended =
      std::find_if(all.begin(), all.end(), [&](const auto& n) { return ended_id(n) == id; });
  ASSERT_NE(ended, all.end());
  ASSERT_TRUE(std::holds_alternative<host::ChatFailed>(*ended));
  // The user gets a general sentence, while the exception's own text goes to the log record
  // checked below.
  const std::string error =
      "the reply stopped because of an internal error; the details are in the log";
  EXPECT_EQ(std::get<host::ChatFailed>(*ended).error, error);
  const json::Value turns = thread();
  ASSERT_EQ(array(turns).size(), 1u) << "no user turn was sent here; only the reply is stored";
  EXPECT_EQ(text(array(turns)[0], "status"), "failed");
  // The three events let through carried the first two pieces. They are stored although the task
  // ended in an exception, and the third piece never arrives.
  EXPECT_EQ(text(array(turns)[0], "content"), "Half an answer");
  EXPECT_EQ(text(array(turns)[0], "error"), error);
  const auto errors = log.records_at(base::LogLevel::kError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "the chat reply task failed");
  EXPECT_EQ(actors::testing::field(errors[0], "error"), "std::bad_alloc");
}

TEST_F(ChatCommands, RefusedSendsStoreNothingAndCallNoModel) {
  struct Case {
    std::string name;
    std::optional<std::string> model, key;
    std::string args;
    std::string error;
  };
  const std::string matter = matter_.to_string();
  // Each case spoils one thing and leaves the rest in order, so the expected error can have no
  // other cause. The blank message contains U+3000, the ideographic space, so a test for ASCII
  // blanks alone would let it pass.
  for (const Case& c : std::vector<Case>{
           {"blank", "claude-test", "k", send_args("\u3000\t\n "),
            "a chat message cannot be empty"},
           {"no route", std::nullopt, "k", send_args("Hello"),
            "No model is set for answering questions in chat. Open Settings \u2192 Model access "
            "and route this job to a provider and model."},
           {"no key", "claude-test", std::nullopt, send_args("Hello"),
            "No API key for anthropic. Add one in Settings \u2192 Model access, or set "
            "ANTHROPIC_API_KEY."},
           {"no content", "claude-test", "k", matter_args(),
            "invalid args `content` for command `send_chat_message`: command send_chat_message "
            "missing required key content"},
       }) {
    // The overrides last for one turn of the loop, and an empty optional stands for a variable
    // that is not set. They must be in place before the command runs.
    EnvOverride model("PELLARION_MODEL", c.model);
    EnvOverride key("ANTHROPIC_API_KEY", c.key);
    EXPECT_EQ(error("send_chat_message", c.args), c.error) << c.name;
  }
  // Checked once after all the cases: a question stored by any one of them, or a call made to the
  // provider, would show here.
  EXPECT_EQ(ok("get_chat_thread", matter_args()), "[]");
  EXPECT_EQ(fake_.stats().count, 0);
}

// A password in the provider's base address is never sent: the turn fails
// naming the variable, and the password reaches no text, log line or event.
TEST_F(ChatCommands, CredentialsInTheBaseAddressFailTheTurnAndSendNothing) {
  const std::string fake = fake_.url("/v1");
  // The user name and password are put in front of the fake's real host and path. A request sent
  // by mistake would therefore reach the fake and be counted, which gives the zero below its
  // meaning.
  EnvOverride base("SKEIN_ANTHROPIC_BASE_URL",
                   "http://counsel:hunter2@" + fake.substr(fake.find("//") + 2));
  actors::testing::LogCapture log;
  // The send itself is accepted and returns an id. The refusal comes later as a failed answer, so
  // the question stays in the thread and two turns are expected.
  const Uuid id = send("What does the lease say?");
  const auto all = until_ended(id);

  const std::string refusal =
      "SKEIN_ANTHROPIC_BASE_URL holds an address with a user name or password, so nothing was "
      "sent to it; remove them from the address.";
  const auto failed = std::find_if(all.begin(), all.end(), [&](const auto& n) {
    return ended_id(n) == id && std::holds_alternative<host::ChatFailed>(n);
  });
  ASSERT_NE(failed, all.end());
  EXPECT_EQ(std::get<host::ChatFailed>(*failed).error, refusal);
  const json::Value turns = thread();
  ASSERT_EQ(array(turns).size(), 2u);
  EXPECT_EQ(text(array(turns)[1], "status"), "failed");
  EXPECT_EQ(text(array(turns)[1], "error"), refusal);
  EXPECT_EQ(fake_.stats().count, 0);

  EXPECT_EQ(json::write(turns).find("hunter2"), std::string::npos);
  for (auto level : {base::LogLevel::kError, base::LogLevel::kWarn, base::LogLevel::kInfo,
                     base::LogLevel::kDebug, base::LogLevel::kTrace}) {
    for (const base::LogRecord& record : log.records_at(level)) {
      std::string line = record.message;
      // Structured fields are searched along with the message, since an address would more likely
      // be logged as a field than in the sentence.
      for (const base::LogField& f : record.fields) line += " " + f.name + "=" + f.value;
      EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
  }
  // SQLite in write-ahead mode keeps recent changes in the -wal file until they are moved into the
  // main one, so the main file alone could miss the turn just stored.
  for (std::string suffix : {"", "-wal"}) {
    std::ifstream file(data_dir() / ("pellarion-events.sqlite3" + suffix), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos) << suffix;
  }
}

TEST_F(ChatCommands, ScopeDefaultsToTextDocumentsAndOtherwiseKeepsWhatWasSet) {
  const Uuid memo = attach("memo.pdf", "memo.pdf");
  const Uuid scan = attach("scan.pdf", "scan.pdf");  // no text layer
  const Uuid later = attach("contract.pdf", "contract.pdf", /*extract=*/false);
  const Uuid locked = attach("encrypted.pdf", "locked.pdf");  // failed
  // The scan read by OCR: an outcome of its own, outside the default.
  ASSERT_TRUE(actors::ask_command(
      state_->commands,
      actors::RecordExtraction{
          scan,
          {.page_count = 1,
           .outcome = domain::documents::OcrOutcome{
               .paragraphs = {{.page = 1, .text = "Scanned rent schedule: 900 a month."}},
               .engine = "anthropic/claude-test"}}}));
  // An id that belongs to no document. The scope must keep it as given, while the prompt must
  // leave it out.
  const Uuid stranger = Uuid::new_v4();
  auto scope = [&] { return ok("get_chat_scope", matter_args()); };
  // Compares the complete JSON, so the order of the ids and repeated ids count. The opening quote
  // of each id after the first comes with its comma, which also makes an empty list come out
  // right.
  auto expect_scope = [&](const std::vector<Uuid>& ids) {
    std::string list;
    for (const Uuid& id : ids) list += (list.empty() ? "\"" : ",\"") + id.to_string() + "\"";
    EXPECT_EQ(scope(),
              R"({"matterId":")" + matter_.to_string() + R"(","documentIds":[)" + list + "]}");
  };
  // Returns the outcome without checking it, so that a caller can expect either success or a
  // refusal.
  auto set = [&](const std::vector<Uuid>& ids) {
    std::string list;
    for (const Uuid& id : ids) list += (list.empty() ? "\"" : ",\"") + id.to_string() + "\"";
    return call("set_chat_scope",
                R"({"matterId":")" + matter_.to_string() + R"(","documentIds":[)" + list + "]}");
  };
  // What the model is given for one question, in order of appearance.
  auto documents_sent = [&] {
    // Each call plays a full question and answer, because the scope takes effect when a request is
    // built. The last request is then the one just made.
    script(anthropic_sse({"Noted."}));
    until_ended(send("What is in scope?"));
    const std::string sent = request_text(provider_requests().back());
    std::vector<std::pair<std::size_t, Uuid>> seen;
    // The ids are looked up one by one and sorted by where they occur in the prompt. That shows
    // the order the model sees, and a document missing from the prompt is left out of the list.
    for (const Uuid& d : {memo, scan, later, locked, stranger}) {
      const std::size_t at = sent.find("<<<DOCUMENT id=" + d.to_string());
      if (at != std::string::npos) seen.emplace_back(at, d);
    }
    std::sort(seen.begin(), seen.end());
    std::vector<Uuid> ids;
    for (const auto& [at, d] : seen) ids.push_back(d);
    const bool asked_to_cite = sent.find("write a citation block") != std::string::npos;
    // The citation rules are sent exactly when there is a document to cite.
    EXPECT_EQ(asked_to_cite, !ids.empty());
    return ids;
  };

  // Only the memo has text read from the file itself. The scan was read by OCR, the third document
  // was never extracted and the fourth failed.
  expect_scope({memo});
  EXPECT_EQ(documents_sent(), std::vector<Uuid>{memo});

  // The setting is stored as given, with the repeat and the unknown id. The request built from it
  // holds each known document once.
  ASSERT_TRUE(set({scan, memo, scan, stranger}));
  expect_scope({scan, memo, scan, stranger});
  EXPECT_EQ(documents_sent(), (std::vector<Uuid>{memo, scan}));  // in the matter's list order

  // An empty scope is a choice and differs from a scope that was never set: falling back to the
  // default would bring the memo back. Setting it twice shows that an unchanged scope is accepted
  // as well.
  ASSERT_TRUE(set({}));
  ASSERT_TRUE(set({}));
  expect_scope({});
  EXPECT_EQ(documents_sent(), std::vector<Uuid>{});

  // Bad lists are refused before anything is stored.
  EXPECT_FALSE(call("set_chat_scope",
                    R"({"matterId":")" + matter_.to_string() + R"(","documentIds":"all"})"));
  EXPECT_FALSE(call("set_chat_scope", R"({"matterId":")" + matter_.to_string() +
                                          R"(","documentIds":["not-an-id"]})"));
  // After a list of the wrong type and a list with a malformed id, the scope is still the empty
  // one set earlier.
  expect_scope({});

  // A matter that was never created takes a scope all the same.
  const Uuid nowhere = Uuid::new_v4();
  EXPECT_EQ(ok("set_chat_scope", R"({"matterId":")" + nowhere.to_string() +
                                     R"(","documentIds":[")" + memo.to_string() + R"("]})"),
            "null");
  EXPECT_EQ(ok("get_chat_scope", with_id("matterId", nowhere)),
            R"({"matterId":")" + nowhere.to_string() + R"(","documentIds":[")" + memo.to_string() +
                R"("]})");
}

TEST_F(ChatCommands, TwoSendsInFlightOnOneMatterKeepTheirTurnsApart) {
  // Each reply streams slowly enough that both are in flight together.
  script(anthropic_sse({"First ", "answer ", "in ", "parts."}), 40);
  // Either send may pick up either scripted reply, depending on which request arrives first. The
  // checks below therefore never tie a given text to a given question.
  script(anthropic_sse({"Second ", "answer ", "in ", "parts."}), 40);
  const Uuid one = send("Question one");
  const Uuid two = send("Question two");
  until_ended(one);
  const auto all = until_ended(two);
  // Proves that the two replies did overlap. Had they run one after the other, the rest of the
  // test would say nothing about keeping them apart.
  EXPECT_EQ(fake_.stats().max_in_flight, 2);

  const json::Value turns = thread();
  // Questions are stored when they are sent and answers when they end, so both questions come
  // before both answers.
  ASSERT_EQ(array(turns).size(), 4u);
  EXPECT_EQ(text(array(turns)[0], "content"), "Question one");
  EXPECT_EQ(text(array(turns)[1], "content"), "Question two");
  // The answers follow in the order they ended, each whole, each under the
  // id its send answered, and each streamed under its own id only.
  std::vector<Uuid> order;
  // The order of ending is taken from the notifications and not assumed, since either reply may
  // finish first.
  for (const auto& n : all) {
    if (auto ended = ended_id(n)) order.push_back(*ended);
  }
  ASSERT_EQ(order.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const json::Value& answer = array(turns)[2 + i];
    EXPECT_EQ(text(answer, "id"), order[i].to_string());
    EXPECT_EQ(text(answer, "role"), "assistant");
    std::string streamed;
    for (const std::string& t : tokens_of(all, order[i])) streamed += t;
    // Tokens gathered under one id must add up to the answer stored under that id. A token filed
    // under the wrong id would spoil both sums.
    EXPECT_EQ(streamed, text(answer, "content"));
    EXPECT_TRUE(streamed == "First answer in parts." || streamed == "Second answer in parts.");
  }
  // The two answers must differ, or one scripted reply could have been stored twice without
  // failing the checks above.
  EXPECT_NE(text(array(turns)[2], "content"), text(array(turns)[3], "content"));
  // The second send stored its question after the first one's: its request
  // carries both, as one user message.
  const auto requests = provider_requests();
  ASSERT_EQ(requests.size(), 2u);
  // Only the request of the second send has to hold both questions, and its place in the list is
  // not known, so one match in either request is enough.
  bool both = false;
  for (const auto& r : requests) {
    both = both || request_text(r).find("Question one\\nQuestion two") != std::string::npos;
  }
  EXPECT_TRUE(both);
}

TEST_F(ChatCommands, VerdictsFollowTheCitedDocumentAtEachRead) {
  const Uuid memo = attach("memo.pdf", "memo.pdf", /*extract=*/false);
  // A document of another matter that holds the quoted words too.
  const Uuid other_matter = create_matter();
  // The third citation quotes words that this document does contain. It can fail only because the
  // document belongs to another matter.
  auto foreign =
      actors::ask_command(state_->commands, actors::AttachDocument{.matter_id = other_matter,
                                                                   .source_path = "elsewhere.pdf",
                                                                   .title = "Elsewhere"});
  ASSERT_TRUE(foreign);
  ASSERT_TRUE(actors::ask_command(
      state_->commands,
      actors::RecordExtraction{
          *foreign,
          {.outcome = domain::documents::TextOutcome{
               .paragraphs = {{.text = "On forty-eight hours' written notice."}}}}}));
  const std::string m = memo.to_string(), f = foreign->to_string();
  // The first quote uses a curly apostrophe. The second joins two passages with an ellipsis, so
  // its parts have to be found separately. The model is called once, and every later verdict is
  // about this one stored answer.
  script(anthropic_sse({"See [1], [2] and [3].\n<<<CITATIONS>>>\n",
                        "1\t" + m + "\tforty-eight hours\u2019 written notice\n",
                        "2\t" + m + "\tThe landlord may enter \u2026 except in an emergency\n",
                        "3\t" + f + "\t" + kMemoQuote + "\n<<<END CITATIONS>>>"}));
  until_ended(send("When may the landlord enter?"));

  // Reads the thread afresh at each call. Turn 1 is the only answer, so a change in the result
  // comes from the documents and not from the chat.
  auto verdicts = [&] {
    std::vector<std::string> out;
    const json::Value turns = thread();
    for (const json::Value& c : array(array(turns)[1].get("citations"))) {
      out.push_back(text(c, "verification"));
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(verdicts(), (V{"not-found", "not-found", "not-found"}));  // not read yet
  ok("extract_document", with_id("documentId", memo));
  EXPECT_EQ(verdicts(), (V{"verified", "verified", "not-found"}));
  // The verdict follows the text last extracted, so replacing the file is followed by a new
  // extraction before the thread is read. Restoring the memo brings the verdicts back, which shows
  // that a failed check is not stored with the answer.
  put("memo.pdf", fixture_bytes("contract.pdf"));  // the file changed under it
  ok("extract_document", with_id("documentId", memo));
  EXPECT_EQ(verdicts(), (V{"not-found", "not-found", "not-found"}));
  put("memo.pdf", fixture_bytes("memo.pdf"));
  ok("extract_document", with_id("documentId", memo));
  EXPECT_EQ(verdicts(), (V{"verified", "verified", "not-found"}));
  ok("detach_document", with_id("documentId", memo));
  // Once detached, the memo no longer counts, although its text was verified a moment earlier.
  EXPECT_EQ(verdicts(), (V{"not-found", "not-found", "not-found"}));
}

TEST_F(ChatCommands, OcrTextVerifiesAsReadFromAScan) {
  const Uuid scan = attach("scan.pdf", "scan.pdf");
  // The quote used below runs from the end of the first paragraph into the second, as OCR often
  // splits a sentence into lines. It is found only if the paragraphs are matched as one text.
  ASSERT_TRUE(actors::ask_command(
      state_->commands,
      actors::RecordExtraction{scan,
                               {.page_count = 1,
                                .outcome = domain::documents::OcrOutcome{
                                    .paragraphs = {{.page = 1, .text = "Rent is due on the"},
                                                   {.page = 1, .text = "first day of each month."}},
                                    .engine = "anthropic/claude-test"}}}));
  // The second line has a number but no document id and quote, and the block has no closing
  // marker. Neither may cost the first citation its verdict.
  script(anthropic_sse({"Monthly [1].\n\n<<<CITATIONS>>>\n1\t" + scan.to_string() +
                        "\tdue on the first day\n2\tnot a citation line\n"}));
  until_ended(send("When is rent due?"));
  const json::Value turns = thread();
  // Text read by OCR gets a verdict of its own, so a reader can tell it from text taken from the
  // file. The incomplete line stays as number 2 without a document or a quote and counts as not
  // found.
  EXPECT_EQ(json::write(array(turns)[1].get("citations")),
            R"([{"citation":{"number":1,"label":"[1]","documentId":")" + scan.to_string() +
                R"(","span":"due on the first day"},"verification":"verified-from-ocr"},)"
                R"({"citation":{"number":2,"label":"[2]"},"verification":"not-found"}])");
}

TEST_F(ChatCommands, AReplyThatCannotBeStoredIsStillAnnouncedAndLogged) {
  actors::testing::LogCapture log;
  script(anthropic_sse({"Stored ", "nowhere."}));
  auto client = providers::build_provider_client(*state_->key_store, "anthropic", "claude-test");
  ASSERT_TRUE(client) << client.error().message();
  // The client is built and the reply scripted before this point. What fails is the storing of the
  // answer, while the provider call and the notifications still work.
  state_->commands.terminate();  // every append now fails
  const Uuid id = Uuid::new_v4();
  stream_chat_reply(ChatReply{
      .request = {.tag = matter_.to_string(),
                  .messages = merge_role_parts({{providers::MessageRole::kUser, text_part("Hi")}})},
      .provider = "anthropic",
      .model = "claude-test",
      .client = std::move(*client),
      .sink = std::make_shared<TokenSink>(state_->notifications, matter_, id),
      .commands = state_->commands,
      .notifications = state_->notifications,
      .message_id = id,
      .matter_id = matter_});

  const auto all = until_ended(id);
  const auto ended =
      std::find_if(all.begin(), all.end(), [&](const auto& n) { return ended_id(n) == id; });
  ASSERT_NE(ended, all.end());
  // The reply counts as completed and not as failed, because the model finished it and the user
  // has already seen it. Only its storage went wrong.
  EXPECT_EQ(std::get<host::ChatCompleted>(*ended).message.content, "Stored nowhere.");
  const auto errors = log.records_at(base::LogLevel::kError);
  // One record means one attempt to store the turn. The matter and message ids in its fields are
  // what links the lost answer to its chat.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].target, "pelr");
  EXPECT_EQ(errors[0].message,
            "failed to append the assistant turn to the chat log; the reply already reached the "
            "user and will not be retried");
  EXPECT_EQ(actors::testing::field(errors[0], "matter_id"), matter_.to_string());
  EXPECT_EQ(actors::testing::field(errors[0], "message_id"), id.to_string());
  EXPECT_EQ(actors::testing::field(errors[0], "error"), "actor is dead \u2014 cannot send message");
}

}  // namespace
}  // namespace pelr::chat::testing
