// ocr_document on a started application against the fake provider over
// HTTP: a committed scan read whole by a provider that takes PDF files, and
// page by page by one that does not, then read back with get_document.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/settings_actor.h"
#include "base/base64.h"
#include "base/json/reader.h"
#include "document_commands_support.h"
#include "documents/ocr/ocr_text.h"
#include "domain/citations/run_matching.h"
#include "support/fake_providers.h"
#include "support/provider_test_support.h"

namespace pelr::documents::testing {
namespace {

using domain::settings::ModelRole;
using domain::settings::ProviderSelection;
using domain::settings::RoleSelectionChanged;
using providers::testing::FakeProvider;
using providers::testing::ScopedEnv;

// The text of `value`, or "<not a string>".
std::string text_of(const json::Value& value) {
  const std::string* text = value.as_string();
  return text != nullptr ? *text : "<not a string>";
}

json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  // Bad JSON is noted as a failure and the test goes on with a default value.
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

// Where the fake serves each provider's model calls for the model "eye".
struct Provider {
  // The id is used for routing and comes back in the engine name, as in "openai/eye". The route is
  // the method and path under which the fake's answers are scripted.
  std::string id;
  std::string call_route;
};

const Provider kAnthropic{"anthropic", "POST /v1/messages"};
// The model's name is part of this path, so it has to match the default model in route_reading;
// the other three routes do not contain it.
const Provider kGemini{"gemini", "POST /v1beta/models/eye:streamGenerateContent"};
const Provider kOpenAi{"openai", "POST /v1/chat/completions"};
const Provider kFireworks{"fireworks", "POST /inference/v1/chat/completions"};

// The scripted readings of the committed scan's three pages, told apart by
// their pictures' sizes.
const std::string kPage1 =
    "SHARE PURCHASE AGREEMENT\n1. The Seller sells the Shares.\n"
    "2. The price is EUR 4,000,000.";
// The Windows line ends, the blank line and the spaces around the text must all be gone from the
// paragraphs expected below.
const std::string kPage2 =
    "3. Completion takes place in Paris.\r\n\r\n  4. The Buyer pays at Completion. ";
// The line end at the close must not produce an empty paragraph.
const std::string kPage3 = "5. This agreement is governed by French law.\n";

// The tests share one course: route the reading role to a provider, attach and extract a scan,
// script the fake's answers, then call ocr_document and read the outcome back. The scripts have to
// be in place before the call.
class OcrDocument : public DocumentWorkspace {
 protected:
  // Waits for the answer, so the route is in force once this returns. A failed assertion ends this
  // helper only, not the test.
  void route_reading(const std::string& provider, const std::string& model = "eye") const {
    auto done = actors::ask_command(
        state().commands,
        actors::ChangeSettings{
            RoleSelectionChanged{ModelRole::kReading, ProviderSelection{provider, model}},
            state().settings});
    ASSERT_TRUE(done) << done.error().message();
  }

  // Attaches the committed `fixture` (as `name`) and extracts it: a scan.
  Uuid scan(const std::string& fixture = "ocr-scan.pdf", const std::string& name = {}) {
    // With an empty `name` the file keeps the fixture's name. Tests that scan the same fixture
    // twice pass different names to get separate documents.
    put_fixture(fixture, name);
    Uuid id = attach(name.empty() ? fixture : name);
    // Extraction has to come first: ocr_document takes only documents whose outcome is
    // "noTextLayer" and refuses one that was never extracted.
    ok("extract_document", with_id("documentId", id));
    EXPECT_EQ(text_of(outcome(id).get("type")), "noTextLayer");
    return id;
  }

  // Asks get_document anew each time, so it shows what is recorded at that moment.
  json::Value extraction(const Uuid& id) const {
    return parse(ok("get_document", with_id("documentId", id))).get("extraction");
  }
  json::Value outcome(const Uuid& id) const { return extraction(id).get("outcome"); }

  // "page:index:text" of each paragraph of the document's outcome.
  std::vector<std::string> paragraphs(const Uuid& id) const {
    std::vector<std::string> lines;
    const json::Value read = outcome(id);
    const json::Array* list = read.get("paragraphs").as_array();
    // An outcome without a paragraph list looks the same here as a reading with no paragraphs;
    // tests that need to tell them apart check the type as well.
    if (list == nullptr) return lines;
    for (const json::Value& p : *list) {
      // The index counts through the whole document and does not start again on each page, so the
      // first paragraph of page 2 may read "2:3:...".
      lines.push_back(std::to_string(*p.get("page").as_u64()) + ":" +
                      std::to_string(*p.get("index").as_u64()) + ":" + *p.get("text").as_string());
    }
    return lines;
  }

  // Each page of the scan answered by its own reading, however often asked.
  void transcribe_pages(const Provider& p, json::Value page2 = json::Value(kPage2)) {
    // Answers are chosen by picture type and size, so it does not matter in which order the pages
    // are asked for. `page2` may be a text or an object with a status, which makes that one page
    // fail.
    fake_.script(p.call_route, json::Array{json::Object{
                                   {"repeat", true},
                                   {"transcribe", json::Object{{"image/jpeg 600x800", kPage1},
                                                               {"image/png 640x800", page2},
                                                               {"image/png 680x800", kPage3}}}}});
  }

  // Must stay above fake_, which refers to the fake inside it; members are set up in the order
  // they are declared.
  test_support::FakeProviders providers_;
  FakeProvider& fake_ = providers_.fake();
};

using Lines = std::vector<std::string>;

TEST_F(OcrDocument, AProviderThatTakesPdfReadsTheWholeFileInOneRequest) {
  for (const Provider& p : {kAnthropic, kGemini}) {
    SCOPED_TRACE(p.id);
    route_reading(p.id);
    Uuid id = scan("ocr-scan.pdf", p.id + ".pdf");
    fake_.script(p.call_route,
                 json::Array{json::Object{
                     {"transcribe", json::Object{{"application/pdf", kPage1 + "\n\n" + kPage2}}}}});
    // Requests pile up over both rounds of the loop, so each round counts from here.
    std::size_t before = fake_.requests().size();
    EXPECT_EQ(ok("ocr_document", with_id("documentId", id)), "null");

    json::Value read = extraction(id);
    // The count is 3 although the scripted answer holds the text of two pages only, so it does not
    // follow from the text.
    EXPECT_EQ(*read.get("pageCount").as_u64(), 3u);
    EXPECT_EQ(text_of(read.get("outcome").get("type")), "ocr");
    EXPECT_EQ(text_of(read.get("outcome").get("engine")), p.id + "/eye");
    // One answer for the whole file does not say where pages begin, so each paragraph is put on
    // page 1. Three lines from the first reading and two from the second give the indexes 0 to 4.
    EXPECT_EQ(
        paragraphs(id),
        (Lines{"1:0:SHARE PURCHASE AGREEMENT", "1:1:1. The Seller sells the Shares.",
               "1:2:2. The price is EUR 4,000,000.", "1:3:3. Completion takes place in Paris.",
               "1:4:4. The Buyer pays at Completion."}));

    // One request: the prompt as system instruction and the file itself.
    auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const std::string& body = requests.back().body;
    // The base64 text of the complete file must be in the body, so its bytes go out unchanged.
    EXPECT_NE(body.find(base::base64_encode(fixture("ocr-scan.pdf"))), std::string::npos);
    EXPECT_NE(body.find("application/pdf"), std::string::npos);
    EXPECT_NE(body.find("Transcribe the text of this page exactly as it appears."),
              std::string::npos);
    // The document's id, in a name of this form, must not be sent to the provider.
    EXPECT_EQ(body.find("ocr-" + id.to_string()), std::string::npos);

    // A second run is refused: the document has text now.
    EXPECT_EQ(error("ocr_document", with_id("documentId", id)),
              "only a scan can be read — this document already has text");
    // The refusal comes before anything is sent, so the count has not moved.
    EXPECT_EQ(fake_.requests().size(), before + 1);
  }
}

TEST_F(OcrDocument, AProviderThatTakesNoPdfReadsEachPagePicture) {
  for (const Provider& p : {kOpenAi, kFireworks}) {
    SCOPED_TRACE(p.id);
    route_reading(p.id);
    Uuid id = scan("ocr-scan.pdf", p.id + ".pdf");
    transcribe_pages(p);
    std::size_t before = fake_.requests().size();
    EXPECT_EQ(ok("ocr_document", with_id("documentId", id)), "null");

    EXPECT_EQ(*extraction(id).get("pageCount").as_u64(), 3u);
    EXPECT_EQ(text_of(outcome(id).get("engine")), p.id + "/eye");
    // Each picture is its own request, so the page numbers are known here. The index runs on over
    // the pages: page 2 starts at 3 and page 3 at 5.
    EXPECT_EQ(
        paragraphs(id),
        (Lines{"1:0:SHARE PURCHASE AGREEMENT", "1:1:1. The Seller sells the Shares.",
               "1:2:2. The price is EUR 4,000,000.", "2:3:3. Completion takes place in Paris.",
               "2:4:4. The Buyer pays at Completion.",
               "3:5:5. This agreement is governed by French law."}));
    // Three pictures went out (the PDF never did): the JPEG page as stored,
    // the fax-coded and the Flate page decoded to PNG.
    auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), before + 3);
    // Starts at `before` to look at this round's requests only.
    for (std::size_t i = before; i < requests.size(); ++i) {
      EXPECT_EQ(requests[i].body.find("application/pdf"), std::string::npos);
    }

    // The paragraphs are the runs a viewer shows and the search reads.
    std::vector<std::string> runs;
    const json::Value read = outcome(id);
    for (const json::Value& paragraph : *read.get("paragraphs").as_array()) {
      runs.push_back(*paragraph.get("text").as_string());
    }
    // The search text is in lower case while the paragraph begins with "Completion", so the match
    // does not depend on case.
    auto found = domain::citations::find_in_runs(runs, "completion takes place");
    ASSERT_EQ(found.size(), 1u);
    // Run 3 is the paragraph "2:3:3. Completion takes place in Paris.", so run numbers and
    // paragraph indexes agree.
    EXPECT_EQ(found[0].slices[0].run_index, 3u);
  }
}

TEST_F(OcrDocument, AFailedPageLeavesNoGapAndFailsNothing) {
  route_reading("openai");
  Uuid id = scan();
  // Page 2 is answered with status 400 while the other two get their readings.
  transcribe_pages(kOpenAi, json::Object{{"status", 400},
                                         {"json", parse(R"({"error":{"message":"unreadable"}})")}});
  EXPECT_EQ(ok("ocr_document", with_id("documentId", id)), "null");
  // The last paragraph keeps its true page, 3, but takes index 3, the next free one after 0 to 2.
  // The failed page shows only as a missing page number.
  EXPECT_EQ(paragraphs(id),
            (Lines{"1:0:SHARE PURCHASE AGREEMENT", "1:1:1. The Seller sells the Shares.",
                   "1:2:2. The price is EUR 4,000,000.",
                   "3:3:5. This agreement is governed by French law."}));
}

TEST_F(OcrDocument, EveryPageFailingRecordsAReadingWithoutParagraphs) {
  route_reading("openai");
  Uuid id = scan();
  // The "*" entry answers whatever picture is sent, so all three pages get status 400.
  fake_.script(
      kOpenAi.call_route,
      json::Array{json::Object{
          {"repeat", true}, {"transcribe", json::Object{{"*", json::Object{{"status", 400}}}}}}});
  EXPECT_EQ(ok("ocr_document", with_id("documentId", id)), "null");
  // The command succeeds and the type changes to "ocr" even though nothing was read.
  EXPECT_EQ(text_of(outcome(id).get("type")), "ocr");
  EXPECT_EQ(paragraphs(id), Lines{});
  // Three pages and three requests: a page answered with 400 is not asked for again.
  EXPECT_EQ(fake_.stats().count, 3);
  // Extraction puts the scan back, and it can be read again.
  ok("extract_document", with_id("documentId", id));
  EXPECT_EQ(text_of(outcome(id).get("type")), "noTextLayer");
}

TEST_F(OcrDocument, ALongScanIsReadFortyPagesFourAtATime) {
  route_reading("openai");
  Uuid id = scan("ocr-long-scan.pdf");
  // The 20 ms delay keeps requests open long enough to overlap; with instant answers the count in
  // flight might never rise above one.
  fake_.script(kOpenAi.call_route,
               json::Array{json::Object{
                   {"repeat", true},
                   {"delay_ms", 20},
                   {"transcribe", json::Object{{"image/jpeg 60x80", "Line a\nLine b"}}}}});
  EXPECT_EQ(ok("ocr_document", with_id("documentId", id)), "null");
  auto stats = fake_.stats();
  EXPECT_EQ(stats.count, 40);
  // Four is the limit that must hold. The lower bound below is only 2, because how many really
  // overlap depends on timing.
  EXPECT_LE(stats.max_in_flight, 4);
  EXPECT_GE(stats.max_in_flight, 2);
  // The page count is that of the whole file, 60, though only the first 40 pages were sent.
  EXPECT_EQ(*extraction(id).get("pageCount").as_u64(), 60u);
  Lines read = paragraphs(id);
  // Forty pages of two lines each make 80 paragraphs, so the last has index 79 and stands on page
  // 40.
  ASSERT_EQ(read.size(), 80u);
  EXPECT_EQ(read.front(), "1:0:Line a");
  EXPECT_EQ(read.back(), "40:79:Line b");
}

TEST_F(OcrDocument, RefusalsRecordNothing) {
  // Documents that are no scan are refused before anything else is looked at.
  put_fixture("memo.pdf");
  Uuid text = attach("memo.pdf");
  ok("extract_document", with_id("documentId", text));
  put("junk.pdf", "not a pdf at all");
  Uuid failed = attach("junk.pdf");
  ok("extract_document", with_id("documentId", failed));
  put_fixture("ocr-scan.pdf", "unread.pdf");
  Uuid unread = attach("unread.pdf");
  // One has text, one failed extraction and one was never extracted, yet all get the same text. No
  // model is routed at this point, so the document's state is checked before the route.
  for (const Uuid& id : {text, failed, unread}) {
    EXPECT_EQ(error("ocr_document", with_id("documentId", id)),
              "only a scan can be read — this document already has text");
  }
  Uuid nobody = Uuid::parse("6f1c3a52-9c1b-4a43-8f5e-2d6b1a7c9e01").value();
  EXPECT_EQ(error("ocr_document", with_id("documentId", nobody)),
            "document not found: 6f1c3a52-9c1b-4a43-8f5e-2d6b1a7c9e01");
  EXPECT_TRUE(error("ocr_document", "{}")
                  .starts_with("invalid args `documentId` for command "
                               "`ocr_document`: "));

  Uuid id = scan();
  // Checks the text and also that the outcome is still "noTextLayer". That is why one scan can
  // serve for all the cases that follow.
  auto refused = [&](const std::string& expected) {
    EXPECT_EQ(error("ocr_document", with_id("documentId", id)), expected);
    EXPECT_EQ(text_of(outcome(id).get("type")), "noTextLayer");
  };
  refused(
      "No model is set for reading scanned documents. Open Settings → Model access and route "
      "this job to a provider and model.");
  {
    // With the variable unset for this block, the provider is routed but no key can be found for
    // it.
    ScopedEnv no_key("OPENAI_API_KEY", std::nullopt);
    route_reading("openai");
    refused("No API key for openai. Add one in Settings → Model access, or set OPENAI_API_KEY.");
  }
  // A provider id an older settings log may hold.
  auto held =
      actors::ask(state().settings, actors::SettingsApplied{RoleSelectionChanged{
                                        ModelRole::kReading, ProviderSelection{"mistral", "eye"}}});
  ASSERT_TRUE(held);
  // The id is looked up when the document is to be read, and the refusal lists the ids that are
  // known.
  refused("unknown provider `mistral` — expected one of: anthropic, gemini, openai, fireworks");

  route_reading("anthropic");
  fake_.script(kAnthropic.call_route,
               json::Array{json::Object{
                   {"status", 400},
                   {"json", parse(R"({"error":{"message":"the document is too long"}})")}}});
  // The provider's own message is passed on with its id in front. A failed whole-file request
  // fails the command, whereas a failed page in page-by-page reading does not.
  refused("anthropic: the document is too long");
  // This one request is the only one so far: the refusals before it sent nothing, and the 400 was
  // not tried again.
  EXPECT_EQ(fake_.stats().count, 1);

  // The file as it is now: not a PDF any more, too large, gone.
  route_reading("openai");
  // Replaces the file after it was extracted, which shows that ocr_document reads it from the
  // folder again.
  put("ocr-scan.pdf", "no longer a pdf");
  std::string unreadable = error("ocr_document", with_id("documentId", id));
  EXPECT_TRUE(unreadable.starts_with("this file could not be opened to read its pages: "))
      << unreadable;
  // The reason after the colon is left open, but there has to be one.
  EXPECT_GT(unreadable.size(),
            std::string("this file could not be opened to read its pages: ").size());
  // One byte over the limit. The size in the message is rounded up, so 67,108,865 bytes read as 65
  // MB and not as a puzzling 64 of 64.
  put_sparse("ocr-scan.pdf", 64 * 1024 * 1024 + 1);
  refused("too large to process (65 MB); the limit is 64 MB");
  fs::remove(folder() / "ocr-scan.pdf");
  refused("the file is no longer in the folder");
  // Still the one request from before: a file that is unreadable, too large or gone is refused
  // before the provider is asked.
  EXPECT_EQ(fake_.stats().count, 1);
}

}  // namespace
}  // namespace pelr::documents::testing
