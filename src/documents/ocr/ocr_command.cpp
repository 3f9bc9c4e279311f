/*
 * Has a model transcribe a scanned document and asks the command actor to record the paragraphs as
 * its new extraction. The whole PDF is sent first; if the client cannot take that kind of content,
 * chosen pages go out as pictures, several at a time. The document, its file and the model client
 * are settled before any transcription is requested. A page that fails is left out, while any
 * other failure ends the command before anything is recorded.
 */
#include "documents/ocr/ocr_command.h"

#include <string>
#include <utility>
#include <vector>

#include "actors/command_messages.h"
#include "base/base64.h"
#include "base/concurrency/byte_budget.h"
#include "documents/document_commands/document_command_errors.h"
#include "documents/document_commands/document_file.h"
#include "documents/extract.h"
#include "documents/ocr/ocr_text.h"
#include "documents/ocr/page_pictures.h"
#include "documents/pdf/mupdf_document.h"
#include "host/job_routing.h"
#include "providers/fanout.h"
#include "providers/tool_error.h"

namespace pelr::documents::ocr {

namespace {

using base::base64_encode;
using domain::documents::Extraction;
using domain::documents::NoTextLayerOutcome;
using domain::documents::OcrOutcome;
using domain::documents::Paragraph;
using providers::ContentBlock;
using providers::Message;
using providers::MessageRole;
using providers::ModelClient;
using providers::ModelRequest;

// The prompt as the system message, then `content` as the user's.
std::vector<Message> transcription_messages(ContentBlock content) {
  return {providers::text_message(MessageRole::kSystem, std::string(kOcrPrompt)),
          {MessageRole::kUser, {std::move(content)}}};
}

// The file travels inside one request as base64, which grows it by a third: 3,000,000 bytes become
// 4,000,000 characters. The client's error is returned untouched because ocr_document decides by
// its kind whether to try pages.
Result<std::string> read_whole_pdf(const ModelClient& client, const std::string& tag,
                                   const std::string& source_path, std::string_view bytes) {
  providers::EmbeddedResource pdf{providers::BlobResourceContents{
      .uri = source_path, .mime_type = "application/pdf", .blob = base64_encode(bytes)}};
  return providers::collect_reply(client, {tag, transcription_messages(std::move(pdf))}, {});
}

// The page number stays with its reply because a reading's place in the list need not match it:
// only chosen pages are sent. A failed request is kept here as an error until the paragraphs are
// gathered.
struct PageReading {
  std::uint32_t page;
  Result<std::string> text;
};

// The paragraphs of the pages' readings, in page order, indexes running on
// from 0; a page whose picture cannot be made or whose request failed adds
// nothing. Each worker makes its page's picture just before it sends it,
// once the pictures in flight leave room for it.
Result<std::vector<Paragraph>> read_page_by_page(const ModelClient& client, const std::string& tag,
                                                 std::string_view bytes) {
  // No time bound: the reading waits on model calls between its pictures.
  Result<pdf::MupdfDocument> document =
      pdf::MupdfDocument::open(bytes, pdf::ReadingLimits{.time = std::nullopt});
  if (!document) {
    return fail(OcrError::kPagesUnreadable,
                "this file could not be opened to read its pages: " + document.error().message());
  }
  // The choice has to be made first, since the next line moves the document into `pictures`.
  std::vector<PagePicture> chosen = choose_pictures(*document);
  PagePictures pictures(std::move(*document), chosen);
  // Works beside kMaxPageRequests: that limits how many pages are in progress, this limits their
  // summed weight. With room for 100, pages weighing 60 and 50 would go one after the other even
  // if more requests were allowed.
  base::ByteBudget in_flight(kPictureBytesInFlight);
  std::vector<std::optional<PageReading>> readings = providers::run_bounded(
      std::move(chosen), kMaxPageRequests,
      [&](const PagePicture& choice) -> std::optional<PageReading> {
        // Held until the page's request is done: its file, base64 text and
        // body live that long.
        base::ByteBudget::Hold share = in_flight.reserve(choice.weight);
        // Made only after the reservation, so a worker waiting for room holds no picture yet.
        std::optional<OcrPage> page = pictures.make(choice);
        if (!page) return std::nullopt;
        providers::ImageContent picture{.data = base64_encode(*page->bytes),
                                        .mime_type = std::move(page->media_type)};
        // Lets go of the page once its base64 text exists, so this worker does not keep both
        // through the model call. The media type has already been moved out above.
        page.reset();
        return PageReading{choice.page,
                           providers::collect_reply(
                               client, {tag, transcription_messages(std::move(picture))}, {})};
      });
  std::vector<Paragraph> paragraphs;
  for (const std::optional<PageReading>& reading : readings) {
    // Skips both kinds of gap: no picture, and a picture whose request failed. If no page gives
    // text, the result is an empty list and not an error.
    if (!reading || !reading->text) continue;
    // The count so far is the next free index: if the first page gave 3 paragraphs, numbered 0 to
    // 2, the next page starts at 3. It is read once per page, before the loop adds to the list.
    for (Paragraph& paragraph : ocr_paragraphs(*reading->text, reading->page,
                                               static_cast<std::uint32_t>(paragraphs.size()))) {
      paragraphs.push_back(std::move(paragraph));
    }
  }
  return paragraphs;
}

}  // namespace

Result<void> ocr_document(const host::AppState& state, const Uuid& document_id,
                          const base::Clock& clock) {
  Result<readmodel::Document> document = find_attached_document(state.read_pool, document_id);
  if (!document) return fail(std::move(document.error()));
  const std::optional<Extraction>& scan = document->extraction;
  // Only an extraction that ended in NoTextLayerOutcome goes on; a document with no extraction at
  // all is refused as well.
  if (!scan || !std::holds_alternative<NoTextLayerOutcome>(scan->outcome)) {
    return fail(OcrError::kNotAScan, "only a scan can be read — this document already has text");
  }
  // Copied now because `scan` refers into `document`, which is moved away just below.
  const std::uint32_t page_count = scan->page_count;

  Result<DocumentFile> found = open_document_file(state.read_pool, std::move(*document));
  if (!found) return fail(std::move(found.error()));
  // Checked before reading, so an oversized file is refused without being loaded. The same limit
  // is given to the read itself.
  if (found->file.size_bytes() > kMaxDocumentBytes)
    return fail(too_large(found->file.size_bytes()));
  Result<std::string> bytes = found->file.read(kMaxDocumentBytes);
  if (!bytes) return fail(file_gone());

  Result<host::JobClient> job =
      host::build_job_client(state, domain::settings::ModelRole::kReading);
  if (!job) return fail(std::move(job.error()));
  // Borrowed from `job`, which must therefore live until the last request is done.
  const providers::ModelClient& client = *job->client;
  // Provider and model joined by a slash, as "a/b" for provider "a" and model "b"; it is stored
  // with the extraction.
  const std::string engine = job->routing.provider + "/" + job->routing.model;
  const std::string tag = "ocr-" + document_id.to_string();

  std::vector<Paragraph> paragraphs;
  Result<std::string> whole = read_whole_pdf(client, tag, found->document.source_path, *bytes);
  // Unsupported content is the one error that page pictures can get round. Any other, such as a
  // failed request, is returned at once and no page is tried.
  if (whole) {
    paragraphs = ocr_paragraphs(*whole, 1, 0);
  } else if (whole.error().is(providers::ToolError::kUnsupportedContent)) {
    Result<std::vector<Paragraph>> pages = read_page_by_page(client, tag, *bytes);
    if (!pages) return fail(std::move(pages.error()));
    paragraphs = std::move(*pages);
  } else {
    return fail(std::move(whole.error()));
  }

  // The page count is carried over from the earlier extraction, not taken from the model's reply.
  // No confidence is set, and the time is read after the transcription has finished.
  Extraction extraction{.page_count = page_count,
                        .outcome = OcrOutcome{.paragraphs = std::move(paragraphs),
                                              .engine = engine,
                                              .mean_confidence = std::nullopt},
                        .extracted_at = UtcTime::from_system(clock.system_now())};
  return actors::ask_command(
      state.commands,
      actors::RecordExtraction{.document_id = document_id, .extraction = std::move(extraction)});
}

}  // namespace pelr::documents::ocr
