/*
 * Drives extraction end to end, from raw bytes and a claimed kind to an outcome with a page count
 * and a timestamp. The size limit is checked at its exact edge, the kinds across good, scanned,
 * encrypted and mislabelled files, and a child process short of memory shows what a throwing
 * reader leads to. Failures come back as a FailedOutcome with a readable reason inside an ordinary
 * Extraction, so callers inspect the outcome and need not catch anything in these cases.
 */
#include "documents/extract.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "outcome_printer.h"
#include "zip_builder.h"

namespace pelr::documents {
namespace {

using domain::documents::DocumentKind;
using domain::documents::Extraction;
using domain::documents::FailedOutcome;
using domain::documents::NoTextLayerOutcome;
using domain::documents::TextOutcome;

// Has a fraction of a second, so a timestamp cut to whole seconds would fail the comparisons.
const UtcTime kAt = UtcTime::from_unix(1'700'000'000, 250'000'000);

// A DOCX of one paragraph, padded with a stored entry to exactly `size` bytes.
std::string docx_of_size(std::size_t size) {
  // The padding is stored uncompressed, so each pad byte makes the archive exactly one byte
  // longer.
  auto build = [](std::size_t pad) {
    return testing::build_zip(
        {{"word/document.xml",
          "<w:document><w:body><w:p><w:t>Padded</w:t></w:p></w:body></w:document>"},
         {.name = "pad", .content = std::string(pad, '.'), .method = 0}});
  };
  // An archive without padding is all overhead. The subtraction below is unsigned, so the
  // requested size must be at least this much.
  std::size_t overhead = build(0).size();
  return build(size - overhead);
}

TEST(ExtractDocumentText, SizeLimit) {
  std::string exact = docx_of_size(kMaxDocumentBytes);
  ASSERT_EQ(exact.size(), 67'108'864u);
  // One byte more: the same archive with a one-byte archive comment.
  std::string over = exact;
  // The archive ends with a two-byte little-endian comment length; its low byte becomes 1 to cover
  // the one byte appended next.
  over[over.size() - 2] = 1;
  over += '!';

  Extraction parsed = extract_document_text(std::move(exact), DocumentKind::kDocx, kAt);
  EXPECT_EQ(parsed.outcome,
            domain::documents::ExtractionOutcome(TextOutcome{{{0, 0, std::nullopt, "Padded"}}}));
  Extraction refused = extract_document_text(std::move(over), DocumentKind::kDocx, kAt);
  // The size is rounded up: 67,108,865 bytes read as 65 MB, and 100,000,000 bytes, about 95.4 MB,
  // as 96. Rounding down would say that 64 MB is over a limit of 64 MB.
  EXPECT_EQ(
      refused,
      (Extraction{0, FailedOutcome{"too large to process (65 MB); the limit is 64 MB"}, kAt}));
  EXPECT_EQ(too_large_reason(100'000'000), "too large to process (96 MB); the limit is 64 MB");
}

TEST(ExtractDocumentText, ByKind) {
  struct Case {
    std::string name;
    std::string bytes;
    DocumentKind kind;
    std::uint32_t page_count;
    std::string outcome;  // "text:<paragraph count>", "noTextLayer" or the failed reason
  };
  for (const auto& c : std::vector<Case>{
           {"docx", testing::fixture("lists.docx"), DocumentKind::kDocx, 0, "text:12"},
           {"pdf", testing::fixture("contract.pdf"), DocumentKind::kPdf, 3, "text:9"},
           {"scan", testing::fixture("scan.pdf"), DocumentKind::kPdf, 1, "noTextLayer"},
           {"encrypted pdf", testing::fixture("encrypted.pdf"), DocumentKind::kPdf, 1,
            "this PDF is password-protected; Pellarion cannot read its text"},
           {"docx under a .pdf name", testing::fixture("lists.docx"), DocumentKind::kPdf, 0,
            "this PDF could not be read: no objects found"},
           {"pdf under a .docx name", testing::fixture("memo.pdf"), DocumentKind::kDocx, 0,
            "not a readable .docx: the file is not a valid zip archive (Could not find EOCD)"},
       }) {
    // The given kind picks the reader, whatever the bytes are, so a mislabelled file fails with
    // that reader's own message.
    Extraction extraction = extract_document_text(c.bytes, c.kind, kAt);
    EXPECT_EQ(extraction.page_count, c.page_count) << c.name;
    EXPECT_EQ(extraction.extracted_at, kAt) << c.name;
    // An outcome not handled below leaves this empty, which matches no row.
    std::string outcome;
    if (const auto* text = std::get_if<TextOutcome>(&extraction.outcome)) {
      outcome = "text:" + std::to_string(text->paragraphs.size());
      if (c.kind == DocumentKind::kDocx) {
        EXPECT_FALSE(text->running_header || text->running_footer) << c.name;
      }
    } else if (std::holds_alternative<NoTextLayerOutcome>(extraction.outcome)) {
      outcome = "noTextLayer";
    } else if (const auto* failed = std::get_if<FailedOutcome>(&extraction.outcome)) {
      outcome = failed->reason;
    }
    EXPECT_EQ(outcome, c.outcome) << c.name;
  }
}

// A reader that fails in a way it does not report (here it runs out of
// memory, in a child process whose address space is capped) gives the
// catch-all outcome, and the process goes on.
TEST(ExtractDocumentText, AReaderThatThrowsGivesTheCorruptOrMalformedOutcome) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the cap allows";
#else
  // 48 MB of paragraphs, a few hundred kB deflated: reading it needs far more
  // memory than the child is allowed.
  std::string paragraphs;
  while (paragraphs.size() < 48 * 1024 * 1024) paragraphs += "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
  const std::string docx = testing::build_zip(
      {{"word/document.xml", "<w:document><w:body>" + paragraphs + "</w:body></w:document>"}});
  // Swapping with an empty string releases the buffer, where clear would keep its capacity.
  std::string().swap(paragraphs);

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_ends[0]);
    std::ifstream status("/proc/self/status");
    std::string line;
    std::uint64_t size_kb = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("VmSize:")) size_kb = std::stoull(line.substr(7));
    }
    // The cap is the child's present address space plus 24 MB, less than the 48 MB the main part
    // expands to. VmSize is in kB, hence the factor of 1024.
    rlimit cap{(size_kb + 24 * 1024) * 1024, (size_kb + 24 * 1024) * 1024};
    setrlimit(RLIMIT_AS, &cap);
    Extraction extraction = extract_document_text(docx, DocumentKind::kDocx, kAt);
    const auto* failed = std::get_if<FailedOutcome>(&extraction.outcome);
    std::string reason = failed ? failed->reason : "not failed";
    (void)!write(pipe_ends[1], reason.data(), reason.size());
    // Leaves without running exit handlers or flushing stdio buffers copied from the test process.
    _exit(0);
  }
  // While the parent holds a write end, the read loop below would never see the end of the stream
  // and would hang.
  close(pipe_ends[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    reason.append(buffer, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal or ending with another status fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(reason, "the file could not be read \u2014 it appears to be corrupt or malformed");
#endif
}

}  // namespace
}  // namespace pelr::documents
