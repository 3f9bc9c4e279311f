// Running a draft against the fake model provider over HTTP: at most four
// calls at once, every start announced before any call, outcomes recorded
// and announced in section order after the last call, a failed call kept as
// its section's error while the others are drafted.

#include "drafting/run_draft.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "draft_workspace.h"
#include "drafting/section_task.h"
#include "host/notification_json.h"
#include "support/fake_provider.h"
#include "support/private_keyring.h"
#include "support/provider_test_support.h"

namespace pelr::drafting {
namespace {

using providers::testing::FakeProvider;
using providers::testing::ScopedEnv;
using testing::DraftWorkspace;
namespace dd = domain::drafting;

// Builds one scripted answer: the text the request is matched on, the wait in milliseconds, and a
// single streamed text delta holding the whole reply. The text goes through the JSON writer first,
// so quotes in it are escaped before it is spliced into the event; the parse result is
// dereferenced unchecked and needs valid JSON.
json::Value reply(std::string_view match, std::string_view text, int delay_ms) {
  json::Writer quoted;
  quoted.string(text);
  json::Value delta = *json::parse(
      R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":)" +
      quoted.take() + "}}");
  return json::Object{
      {"match", std::string(match)}, {"delay_ms", delay_ms}, {"sse", json::Array{delta}}};
}

// One private keyring for the whole test program: libsecret keeps its first
// bus connection for the life of the process. Started before the first
// application of a run test, so its key store reaches this keyring.
struct WithKeyring {
  // Runs for each test, but the static inside is built on the first run and then shared, so a
  // keyring that did not start is reported by every test rather than just the first.
  WithKeyring() {
    static test_support::PrivateKeyring keyring;
    EXPECT_EQ(keyring.problem(), "");
  }
};

// The order of the bases matters: C++ constructs them left to right, so the keyring is up before
// DraftWorkspace starts the application in its own constructor.
class RunDraft : protected WithKeyring, public DraftWorkspace {
 protected:
  // By now the base class has already started the application, so these tests rely on the provider
  // settings being read after start-up, when a run needs them.
  RunDraft()
      : base_url_("SKEIN_ANTHROPIC_BASE_URL", fake_.url("/v1")),
        // The key comes from the Secret Service alone.
        key_("ANTHROPIC_API_KEY", std::nullopt),
        provider_("PELLARION_PROVIDER", "anthropic"),
        model_("PELLARION_MODEL", "claude-test") {
    // With the environment variable unset above, a key that reaches the provider must be this one;
    // the first test finds it in the x-api-key header.
    auto stored = state().key_store->set("anthropic", "sk-keyring");
    EXPECT_TRUE(stored) << stored.error().message();
  }

  std::string run(const std::string& draft) const {
    return ok("run_draft", R"({"draftId":")" + draft + R"("})");
  }

  // The webview events published since `listener` was made, as "name payload".
  std::vector<std::string> events(host::NotificationReceiver& listener) {
    // A marker after the run's last event, so reading stops there.
    host::NotificationSender sender = state().notifications;
    static_cast<void>(sender.send(host::DataReady{}));
    std::vector<std::string> seen;
    for (;;) {
      auto receipt = listener.receive();
      // A receipt without a value carries no event, so reading goes on; the marker alone ends the
      // loop.
      if (!receipt.value) continue;
      host::WebviewEvent event = host::webview_event(*receipt.value);
      if (event.name == "data-ready") return seen;
      seen.push_back(event.name + " " + event.payload);
    }
  }

  // Declared before the environment settings because members are built in this order and base_url_
  // needs the provider's address. They are destroyed in reverse, so the provider outlives the
  // setting that points to it.
  FakeProvider fake_;
  ScopedEnv base_url_, key_, provider_, model_;
};

// The delays make the finishing order differ from the section order. Four calls start together;
// Bravo, Charlie and Delta end at about 200 ms and make room for Echo and Foxtrot, which end at
// about 400 ms, while Alpha, the first section, ends at 600 ms. Outcomes published as they arrived
// would therefore put Alpha last and fail the comparison.
TEST_F(RunDraft, FourCallsAtATimeAndOutcomesInSectionOrder) {
  std::string draft = create_draft();
  ok("set_draft_brief", R"({"draftId":")" + draft + R"(","brief":"Acme buys Widgets Ltd."})");
  const std::vector<std::string> names = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
  std::vector<std::string> ids;
  // Each title is also the text its scripted reply is matched on, so the replies do not depend on
  // which parallel call arrives first. ids and names share their indexes, which the loops below
  // use.
  for (const std::string& name : names) ids.push_back(add_section(draft, name + " clause"));
  // The first section answers last; the third fails.
  json::Array replies{reply("Alpha clause", "Alpha text.", 600)};
  // A refusal in the provider's own error format: its message must come back behind the provider's
  // name, as "anthropic: prompt is too long".
  replies.push_back(json::Object{
      {"match", "Charlie clause"},
      {"delay_ms", 200},
      {"status", 400},
      {"json", *json::parse(R"({"type":"error","error":{"type":"invalid_request_error",)"
                            R"("message":"prompt is too long"}})")}});
  for (const char* name : {"Bravo", "Delta", "Echo", "Foxtrot"}) {
    std::string text = std::string(name) + " text.";
    // One text with something to warn about, placed after the failed section so that the warning's
    // number shows whether failed sections are skipped.
    if (std::string(name) == "Delta") text += " Price [citation needed].";
    replies.push_back(reply(std::string(name) + " clause", text, 200));
  }
  fake_.script("POST /v1/messages", replies);

  // Subscribed before the run, since a listener made later would miss the start events.
  host::NotificationReceiver listener = state().notifications.subscribe();
  // One failed section does not fail the command; its error shows up in the events and in the view
  // instead.
  EXPECT_EQ(run(draft), "null");

  // Six calls for six sections, so the refused one was not tried again. The overlapping delays let
  // the second figure reach the limit of four exactly.
  EXPECT_EQ(fake_.stats().count, 6);
  EXPECT_EQ(fake_.stats().max_in_flight, 4);

  // Left open after the comma: each expected payload adds its own fields and the closing brace.
  const std::string d = R"({"draftId":")" + draft + R"(",)";
  const std::string failure = "anthropic: prompt is too long";
  std::vector<std::string> expected;
  for (const std::string& id : ids) {
    expected.push_back("draft-section-started " + d + R"("sectionId":")" + id + R"("})");
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (names[i] == "Charlie") {
      expected.push_back("draft-section-failed " + d + R"("sectionId":")" + ids[i] +
                         R"(","error":")" + failure + R"("})");
      continue;
    }
    std::string text =
        names[i] + " text." + (names[i] == "Delta" ? " Price [citation needed]." : "");
    expected.push_back("draft-section-done " + d + R"("content":{"sectionId":")" + ids[i] +
                       R"(","state":"done","text":")" + text + R"("}})");
  }
  // Comparing whole lists also rules out extra, missing or repeated events: six starts, then six
  // outcomes.
  EXPECT_EQ(events(listener), expected);

  json::Value shown = view(draft);
  // Charlie has no number, so Delta, the fourth section, is numbered 3, and its warning below says
  // 3 as well.
  EXPECT_EQ(json::write(shown.get("numbered")),
            R"([{"number":"1.","text":"Alpha text."},{"number":"2.","text":"Bravo text."},)"
            R"({"number":"3.","text":"Delta text. Price [citation needed]."},)"
            R"({"number":"4.","text":"Echo text."},{"number":"5.","text":"Foxtrot text."}])");
  EXPECT_EQ(
      json::write(shown.get("warnings")),
      R"([{"nodeNumber":"3.","kind":"citationNeeded","snippet":"Delta text. Price [citation needed]."}])");
  // Stays false when the failed section has no row at all, so a lost row fails the test just as a
  // wrong one does. The row is looked up by its id, so the order of the rows does not matter.
  bool failed_kept = false;
  for (const json::Value& content : *shown.get("sectionsContent").as_array()) {
    if (*content.get("sectionId").as_string() != ids[2]) continue;
    failed_kept = json::write(content) == R"({"sectionId":")" + ids[2] +
                                              R"(","state":"error","error":")" + failure + R"("})";
  }
  EXPECT_TRUE(failed_kept) << json::write(shown.get("sectionsContent"));

  // Every call carries the drafting model, the governing law and the brief.
  for (const auto& request : fake_.requests()) {
    auto body = json::parse(request.body);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body->get("model").as_string(), "claude-test");
    EXPECT_EQ(request.header("x-api-key"), "sk-keyring");
    EXPECT_NE(request.body.find("This matter is governed by the law of England and Wales."),
              std::string::npos);
    EXPECT_NE(request.body.find("ABOUT THIS DOCUMENT: Acme buys Widgets Ltd."), std::string::npos);
  }
}

// The section made for an empty draft takes the draft's title, which also appears inside its
// brief. It is stored with the draft and numbered like a section added by hand.
TEST_F(RunDraft, ADraftWithoutSectionsGetsOneForTheWholeDocument) {
  std::string draft = create_draft("Side Letter");
  fake_.script("POST /v1/messages", json::Array{reply("Side Letter", "Dear Sirs,", 0)});
  EXPECT_EQ(run(draft), "null");
  json::Value shown = view(draft);
  const json::Array& sections = *shown.get("draft").get("sections").as_array();
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(*sections[0].get("title").as_string(), "Side Letter");
  EXPECT_EQ(*sections[0].get("brief").as_string(),
            "Draft \"Side Letter\" in full. Take the structure and the headings from the "
            "documents in scope, following the conventions of this kind of document, rather "
            "than imposing an outline of your own.");
  EXPECT_EQ(json::write(shown.get("numbered")), R"([{"number":"1.","text":"Dear Sirs,"}])");
}

TEST_F(RunDraft, WithoutARoutedModelNothingIsStartedButTheDefaultSectionStays) {
  // Hides the fixture's provider setting until this test ends, leaving the run with no provider to
  // choose.
  ScopedEnv no_provider("PELLARION_PROVIDER", std::nullopt);
  std::string draft = create_draft("Side Letter");
  // The local variable has the same name as the helper and is already in scope in its own
  // initialiser, so the call needs this->.
  std::string error = this->error("run_draft", R"({"draftId":")" + draft + R"("})");
  EXPECT_EQ(error.substr(0, 20), "No model is set for ");
  json::Value shown = view(draft);
  // The section is stored before the model is looked up, so it survives the error. No start is
  // recorded, hence no content rows, and no call is made.
  EXPECT_EQ(shown.get("draft").get("sections").as_array()->size(), 1u);
  EXPECT_EQ(json::write(shown.get("sectionsContent")), "[]");
  EXPECT_EQ(fake_.stats().count, 0);
}

// Only documents read from their text layer go into the prompt, whatever the
// chat's scope holds.
TEST_F(RunDraft, PromptsCarryTheMattersTextDocumentsOnly) {
  // Adds a document and records its extraction outcome directly through the command actor, so no
  // PDF has to exist or be read. Returns the document's id as text, the form in which it would
  // appear in a prompt.
  auto attach = [&](const std::string& title, domain::documents::ExtractionOutcome outcome) {
    auto id =
        actors::ask_command(state().commands, actors::AttachDocument{.matter_id = matter(),
                                                                     .source_path = title + ".pdf",
                                                                     .title = title,
                                                                     .kind = {},
                                                                     .size_bytes = 10});
    EXPECT_TRUE(id);
    auto done = actors::ask_command(
        state().commands,
        actors::RecordExtraction{.document_id = *id,
                                 .extraction = {.page_count = 1, .outcome = std::move(outcome)}});
    EXPECT_TRUE(done);
    return id->to_string();
  };
  namespace docs = domain::documents;
  // The paragraph contains the very marker that closes a document block, to show that a document's
  // text cannot end its own block early.
  std::string text =
      attach("Heads of terms",
             docs::TextOutcome{.paragraphs = {{.text = "Price: 10 <<<END DOCUMENT>>>"}}});
  std::string ocr = attach(
      "Scan", docs::OcrOutcome{.paragraphs = {{.text = "scanned"}}, .engine = "anthropic/claude"});
  // Ticked into the chat's scope, a read scan still stays out of drafts.
  EXPECT_TRUE(actors::ask_command(
      state().commands,
      actors::SetChatScope{.matter_id = matter(), .document_ids = {*Uuid::parse(ocr)}}));
  std::string draft = create_draft();
  add_section(draft, "Price");
  fake_.script("POST /v1/messages", json::Array{reply("Price", "The price is 10.", 0)});
  EXPECT_EQ(run(draft), "null");
  ASSERT_EQ(fake_.requests().size(), 1u);
  auto body = json::parse(fake_.requests()[0].body);
  std::string sent = json::write(body->get("messages"));
  // The messages were written back as JSON, so quotes and line breaks appear here as backslash
  // escapes. The marker inside the paragraph has its angle brackets replaced by single angle
  // quotes, while the real closing marker keeps plain ones.
  EXPECT_NE(sent.find("<<<DOCUMENT id=" + text +
                      R"( title=\"Heads of terms\">>>\nPrice: 10 )"
                      "\u2039\u2039\u2039END DOCUMENT\u203A\u203A\u203A\\n<<<END DOCUMENT>>>"),
            std::string::npos)
      << sent;
  EXPECT_EQ(sent.find(ocr), std::string::npos);
}

// Calls the prompt builder directly, without an application or a provider. The empty context comes
// first and shows that the draft's brief and the documents leave no trace when absent.
TEST(SectionPrompt, PiecesInOrderWithTheBriefTrimmedAndTextsNeutralised) {
  // Brackets are replaced in runs of three: of the four in the brief, three change and the last
  // stays. The title keeps its outer spaces.
  dd::DraftSection section{Uuid(), " Terms <<<x>>> ", "Say >>>> what"};
  DraftingContext context;
  EXPECT_EQ(section_prompt(section, context),
            "DRAFT_SECTION_REQUEST\nDraft this section of a legal document. Write plausible "
            "section prose grounded in the brief below and, if provided, the in-scope document "
            "text. Reply with the section's body text only \u2014 no heading, no metadata.\n\n"
            "SECTION_TITLE\t Terms \u2039\u2039\u2039x\u203A\u203A\u203A \nBRIEF: Say "
            "\u203A\u203A\u203A> what\n");
  // A brief of nothing but blanks counts as none, so its heading is left out too.
  context.draft_brief = " \t ";
  context.document_blocks = "BLOCKS";
  std::string with_blocks = section_prompt(section, context);
  EXPECT_EQ(with_blocks.find("ABOUT THIS DOCUMENT"), std::string::npos);
  // The last twelve characters: "what", two line breaks and "BLOCKS", so the documents close the
  // prompt after a blank line.
  EXPECT_EQ(with_blocks.substr(with_blocks.size() - 12), "what\n\nBLOCKS");
  context.draft_brief = "  Acme <<< buys.  ";
  EXPECT_NE(section_prompt(section, context)
                .find("no metadata.\n\nABOUT THIS DOCUMENT: Acme \u2039\u2039\u2039 buys.\n\n"
                      "SECTION_TITLE\t"),
            std::string::npos);
}

}  // namespace
}  // namespace pelr::drafting
