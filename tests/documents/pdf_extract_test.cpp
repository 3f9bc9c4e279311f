/*
 * Runs extract_pdf_text on fixture files and on PDFs built in memory, and compares the outcome and
 * the page count. Some tests pin exact paragraphs, some pin how a file without text is told apart
 * as a scan or as merely empty, and the rest pin the reading limits and use from several threads.
 * The in-memory builders reserve the catalog and page tree numbers first, because each page names
 * its parent before the tree's list of pages is known.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "documents/pdf/extract.h"
#include "fixtures.h"
#include "outcome_printer.h"
#include "pdf_builder.h"

namespace pelr::documents::pdf {
namespace {

using domain::documents::ExtractionOutcome;
using domain::documents::FailedOutcome;
using domain::documents::NoTextLayerOutcome;
using domain::documents::Paragraph;
using domain::documents::TextOutcome;
using testing::fixture;
using testing::PdfBuilder;

// A PDF's bytes with the outcome and page count it must give.
struct OutcomeCase {
  std::string name;
  std::string bytes;
  ExtractionOutcome outcome;
  // Also set for failures: an encrypted file or one stopped at a limit still reports its pages,
  // while bytes that cannot be opened as a PDF give 0.
  std::uint32_t page_count;
};

// Reads each case under the default limits. The checks are EXPECT, not ASSERT, so one failing case
// does not hide those after it, and the name tells which case failed.
void expect_outcomes(const std::vector<OutcomeCase>& cases) {
  for (const auto& c : cases) {
    PdfText pdf = extract_pdf_text(c.bytes);
    EXPECT_EQ(pdf.outcome, c.outcome) << c.name;
    EXPECT_EQ(pdf.page_count, c.page_count) << c.name;
  }
}

TEST(PdfExtract, WordProcessorFileWithRunningLinesAndClauses) {
  PdfText pdf = extract_pdf_text(fixture("contract.pdf"));
  EXPECT_EQ(pdf.page_count, 3u);
  const auto* text = std::get_if<TextOutcome>(&pdf.outcome);
  // get_if gives null for any other outcome, so the test has to stop here rather than read through
  // the pointer below.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->running_header, "Acme Holdings — Confidential");
  // One footer stands for the whole document although the page number in it changes from page to
  // page; the expected text is the one of page 1.
  EXPECT_EQ(text->running_footer, "Page 1 of 3");
  // The fields are page, index, clause number and text. Pages count from 1, while the index counts
  // from 0 and runs on across pages: page 1 ends at 4 and page 2 begins at 5. A clause number is
  // taken out into its own field but also stays in the text.
  EXPECT_EQ(
      text->paragraphs,
      (std::vector<Paragraph>{
          {1, 0, std::nullopt,
           "SUPPLY AGREEMENT This agreement is made between Acme Holdings Limited (the Seller) "
           "and Brightwater Trading (the Buyer)."},
          {1, 1, "1", "1. Definitions"},
          {1, 2, "1.1",
           "1.1 In this agreement the following words have the meanings given to them below."},
          {1, 3, "(a)", "(a) Goods means the goods listed in Schedule 1."},
          {1, 4, "(b)", "(b) Price means the price set out in Schedule 2, payable in full."},
          {2, 5, "2", "2. Delivery"},
          {2, 6, "2.1",
           "2.1 The Seller shall deliver the Goods to the Buyer's premises within thirty days of "
           "the order."},
          {2, 7, "2.2", "2.2 Risk in the Goods passes to the Buyer on delivery."},
          {3, 8, "Schedule 1",
           "Schedule 1 — The Goods Two hundred steel brackets of the kind described in the "
           "Seller's catalogue."},
      }));
}

TEST(PdfExtract, TypesetFile) {
  PdfText pdf = extract_pdf_text(fixture("memo.pdf"));
  EXPECT_EQ(pdf.page_count, 1u);
  const auto* text = std::get_if<TextOutcome>(&pdf.outcome);
  ASSERT_NE(text, nullptr);
  // Fatal on a mismatch, since the lines below index up to paragraph 3.
  ASSERT_EQ(text->paragraphs.size(), 4u);
  EXPECT_EQ(text->paragraphs[0].text, "Memorandum on the Lease");
  EXPECT_EQ(text->paragraphs[2], (Paragraph{1, 2, "1", "1. Access"}));
  EXPECT_EQ(text->paragraphs[3].text,
            "The landlord may enter on giving forty-eight hours\u2019 written notice, except in an "
            "emergency.");
}

// The failure reasons are compared word for word, so a change to their wording, including the part
// that comes after "could not be read:", fails here.
TEST(PdfExtract, RecordedOutcomesOfFilesWithoutReadableText) {
  expect_outcomes({
      {"scan", fixture("scan.pdf"), NoTextLayerOutcome{}, 1},
      {"encrypted", fixture("encrypted.pdf"),
       FailedOutcome{"this PDF is password-protected; Pellarion cannot read its text"}, 1},
      {"encrypted, though it opens without a password", fixture("encrypted-open.pdf"),
       FailedOutcome{"this PDF is password-protected; Pellarion cannot read its text"}, 1},
      {"a DOCX under a .pdf name", fixture("lists.docx"),
       FailedOutcome{"this PDF could not be read: no objects found"}, 0},
      {"empty file", "", FailedOutcome{"this PDF could not be read: cannot tell in file"}, 0},
  });
}

TEST(PdfExtract, LinesAndBlocksFromTheTextLayer) {
  // Each inner list is a block. Lines in a block are 14 units apart, and the next block starts 44
  // below the last line (14 + 30), which is the gap that has to split paragraphs.
  PdfText pdf = extract_pdf_text(testing::text_pdf({
      {{"1. Introduction", "The parties agree", "that the term"}, {"2. Term"}},
      {{"inter-", "national"}, {"word", "-", "next"}},
  }));
  EXPECT_EQ(pdf.page_count, 2u);
  // Lines of a block are joined with a space, except after a line ending in a hyphen: "inter-" and
  // "national" give "inter-national", with the hyphen kept. A hyphen alone on its line gets a
  // space before it but none after, so "word", "-", "next" becomes "word -next".
  EXPECT_EQ(pdf.outcome, ExtractionOutcome(TextOutcome{{
                             {1, 0, "1", "1. Introduction The parties agree that the term"},
                             {1, 1, "2", "2. Term"},
                             {2, 2, std::nullopt, "inter-national"},
                             {2, 3, std::nullopt, "word -next"},
                         }}));
}

// A PDF of `pages` pages without text. `image_page` (from 0) draws an image
// through `form_depth` nested Form XObjects (0: the image sits in the page's
// own XObjects); -1 draws none.
std::string picture_pdf(int pages, int image_page, int form_depth, bool inherited = false) {
  PdfBuilder pdf;
  int catalog = pdf.reserve();
  int tree = pdf.reserve();
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    std::string resources = "<< >>";
    if (i == image_page) {
      int inner = pdf.add_stream(
          "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
          "/BitsPerComponent 8",
          "\x80");
      // Wraps from the inside out: each pass makes a form around the object made before it, so the
      // last number is the outermost form. With a depth of 0 the loop does not run and /X is the
      // image itself.
      for (int depth = 0; depth < form_depth; ++depth) {
        inner = pdf.add_stream(fmt::format("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                           "/Resources << /XObject << /X {} 0 R >> >>",
                                           inner),
                               "/X Do");
      }
      resources = fmt::format("<< /XObject << /X {} 0 R >> >>", inner);
    }
    int content = pdf.add_stream("", i == image_page ? "q 100 0 0 100 0 0 cm /X Do Q" : "");
    // This page gets no /Resources of its own, so its /X can be found only by going up to the
    // parent node.
    if (inherited && i == image_page) {
      // The page sits under an intermediate node that holds the resources.
      int node = pdf.reserve();
      int page = pdf.add(
          fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 200 200] /Contents {} 0 R >>",
                      node, content));
      // The page needs the node's number as its parent and the node needs the page's number in its
      // kids, so the node is reserved first and filled in last.
      pdf.set(node, fmt::format("<< /Type /Pages /Parent {} 0 R /Kids [{} 0 R] /Count 1 "
                                "/Resources {} >>",
                                tree, page, resources));
      // The root lists the node in place of the page, and the rest of the pass is skipped so that
      // the page is not added twice. The root's /Count stays right because it counts leaf pages,
      // not direct kids.
      kids += fmt::format("{} 0 R ", node);
      continue;
    }
    int page = pdf.add(fmt::format(
        "<< /Type /Page /Parent {} 0 R /MediaBox [0 0 200 200] /Contents {} 0 R /Resources {} >>",
        tree, content, resources));
    kids += fmt::format("{} 0 R ", page);
  }
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages));
  return pdf.finish(catalog);
}

TEST(PdfExtract, ScanTest) {
  // None of these files has text, so only the image search decides: an image found gives
  // NoTextLayerOutcome, none found gives an empty TextOutcome. The image page counts from 0, so
  // picture_pdf(4, 2, 1) puts the image on page 3. The depths 4 and 5 pin both sides of the
  // search's limit.
  expect_outcomes({
      {"image on page 3 through a form", picture_pdf(4, 2, 1), NoTextLayerOutcome{}, 4},
      {"the same without images", picture_pdf(4, -1, 0), TextOutcome{}, 4},
      {"image in the page's own resources", picture_pdf(1, 0, 0), NoTextLayerOutcome{}, 1},
      {"forms nested four deep are searched", picture_pdf(1, 0, 4), NoTextLayerOutcome{}, 1},
      {"forms nested five deep are not", picture_pdf(1, 0, 5), TextOutcome{}, 1},
      {"resources inherited from the page tree", picture_pdf(2, 1, 1, true), NoTextLayerOutcome{},
       2},
      {"an empty page list", picture_pdf(0, -1, 0), TextOutcome{}, 0},
  });
}

TEST(PdfExtract, FormsThatLoopEndTheSearch) {
  // Two forms that draw each other and no image.
  PdfBuilder pdf;
  int catalog = pdf.reserve();
  int tree = pdf.reserve();
  int a = pdf.reserve();
  int b = pdf.reserve();
  // Written with set rather than add_stream, which picks a new number itself, because each form
  // must name the other by a number known beforehand. The /Length of 5 is the size of "/B Do" and
  // has to be kept in step by hand.
  pdf.set(a, fmt::format("<< /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /B {} 0 R "
                         ">> >> /Length 5 >>\nstream\n/B Do\nendstream",
                         b));
  pdf.set(b, fmt::format("<< /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /A {} 0 R "
                         ">> >> /Length 5 >>\nstream\n/A Do\nendstream",
                         a));
  // The page has no /Contents, so nothing is drawn and the loop can be reached only through the
  // resources.
  int page =
      pdf.add(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 10 10] /Resources "
                          "<< /XObject << /A {} 0 R >> >> >>",
                          tree, a));
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{} 0 R] /Count 1 >>", page));
  PdfText text = extract_pdf_text(pdf.finish(catalog));
  EXPECT_EQ(text.outcome, ExtractionOutcome(TextOutcome{}));
}

// Page 1 draws an image through five nested forms, one level too deep: the
// innermost form (the one holding the image) is met but not searched. Page 2
// uses that innermost form again, in its own resources or, with `inherited`,
// in resources that page 1 inherits (then there is no page 2).
std::string form_met_too_deep_pdf(bool inherited) {
  PdfBuilder pdf;
  int catalog = pdf.reserve();
  int tree = pdf.reserve();
  int image = pdf.add_stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      "\x80");
  auto form_around = [&pdf](int inner) {
    return pdf.add_stream(fmt::format("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                      "/Resources << /XObject << /X {} 0 R >> >>",
                                      inner),
                          "/X Do");
  };
  int innermost = form_around(image);
  int outer = innermost;
  // Four more forms around the innermost one (depth 1 to 4) make five in all, one more than the
  // search enters.
  for (int depth = 1; depth < 5; ++depth) outer = form_around(outer);
  auto page = [&](std::string_view resources) {
    int content = pdf.add_stream("", "q 100 0 0 100 0 0 cm /X Do Q");
    return pdf.add(
        fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 200 200] /Contents {} 0 R {} >>",
                    tree, content, resources));
  };
  std::string kids =
      fmt::format("{} 0 R", page(fmt::format("/Resources << /XObject << /X {} 0 R >> >>", outer)));
  std::string tree_resources;
  if (inherited) {
    // Page 1 has its own /Resources, so a PDF reader drawing it would not use these. They matter
    // only to a search that also looks at the resources of the nodes above a page.
    tree_resources = fmt::format("/Resources << /XObject << /Y {} 0 R >> >>", innermost);
  } else {
    kids += fmt::format(" {} 0 R",
                        page(fmt::format("/Resources << /XObject << /X {} 0 R >> >>", innermost)));
  }
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{}] /Count {} {} >>", kids, inherited ? 1 : 2,
                            tree_resources));
  return pdf.finish(catalog);
}

TEST(PdfExtract, EachPageSearchesWithItsOwnVisitedForms) {
  // In the first case page 2 has the image just one form down, so it is found only if the forms
  // met on page 1 are forgotten. In the second case the same form is equally near the tree's
  // resources, but it was already met on this page and is not entered again, so the image stays
  // unfound.
  expect_outcomes({
      {"a form met too deep on one page is searched again on the next",
       form_met_too_deep_pdf(false), NoTextLayerOutcome{}, 2},
      {"a page's inherited resources share the forms it has met", form_met_too_deep_pdf(true),
       TextOutcome{}, 1},
  });
}

// A content stream that shows `characters` letters on one line.
std::string long_line(std::size_t characters) {
  return "BT /F1 12 Tf 72 700 Td (" + std::string(characters, 'A') + ") Tj ET";
}

TEST(PdfReadingLimits, ReasonsNameTheBound) {
  using namespace std::chrono_literals;
  struct Case {
    ReadingLimits limits;
    std::string memory;
    std::string time;
  };
  // Pins the units of the time text: whole minutes are given as minutes, 90 seconds stays in
  // seconds, and 200 ms rounds up to 1 second rather than down to 0. One minute and one second
  // take the singular.
  for (const Case& c : std::vector<Case>{
           {{},
            "this PDF needs too much memory to read; the limit is 1024 MB",
            "this PDF takes too long to read; the limit is 5 minutes"},
           {{64ull << 20, 1min},
            "this PDF needs too much memory to read; the limit is 64 MB",
            "this PDF takes too long to read; the limit is 1 minute"},
           {{{}, 90s}, "", "this PDF takes too long to read; the limit is 90 seconds"},
           {{{}, 200ms}, "", "this PDF takes too long to read; the limit is 1 second"},
       }) {
    // The rows that only test the time wording leave the memory text out and skip this check.
    if (!c.memory.empty()) EXPECT_EQ(too_much_memory_reason(c.limits), c.memory);
    EXPECT_EQ(too_long_reason(c.limits), c.time);
  }
}

// Small files that unfold into far more work than their size: each stops at
// its bound and is recorded as failed with the bound's reason, the pages
// listed. The bounds are small here; the real ones are measured in
// bench/documents_pdf_bounds.cpp.
TEST(PdfReadingLimits, AReadingStopsAtItsBound) {
  using namespace std::chrono_literals;
  // Each of these lowers one bound and leaves the other at its default, so the reason shows which
  // bound stopped the reading.
  const ReadingLimits small_memory{.memory_bytes = 8ull << 20};
  const ReadingLimits short_time{.time = 100ms};
  struct Case {
    std::string name;
    std::string bytes;
    ReadingLimits limits;
    std::string reason;
    std::uint32_t page_count;
  };
  // The second case passes its bound only by adding up: a page holds 100 lines of 100 letters,
  // about 10 kB, and 2,000 pages make about 20 MB against a bound of 8 MB. In the third, four
  // levels of forms with 100 draws each give 100^4 = 10^8 pairs of operators.
  for (const Case& c : std::vector<Case>{
           {"1 MB of characters on one page", testing::shared_content_pdf(long_line(1 << 20), 1),
            small_memory, too_much_memory_reason(small_memory), 1},
           {"10 kB of text kept from each of 2,000 pages",
            testing::shared_content_pdf(
                testing::text_content({std::vector<std::string>(100, std::string(100, 'A'))}),
                2000),
            small_memory, too_much_memory_reason(small_memory), 2000},
           {"10^8 drawing operations on one page", testing::nested_forms_pdf(4, 100), short_time,
            too_long_reason(short_time), 1},
           {"2,000 pages of 10^6 operations each",
            testing::shared_content_pdf(std::string(4'000'000, ' ') + "q Q", 2000), short_time,
            too_long_reason(short_time), 2000},
       }) {
    PdfText pdf = extract_pdf_text(c.bytes, c.limits);
    EXPECT_EQ(pdf.outcome, ExtractionOutcome(FailedOutcome{c.reason})) << c.name;
    EXPECT_EQ(pdf.page_count, c.page_count) << c.name;
  }
}

TEST(PdfExtract, ExtractionsOnSeveralThreadsAtOnce) {
  // Each extraction has its own MuPDF context, as on the blocking pool.
  const std::string bytes = fixture("contract.pdf");
  // Read once before any thread starts, as the reference for the threaded results.
  const PdfText expected = extract_pdf_text(bytes);
  std::vector<PdfText> results(4);
  std::vector<std::thread> threads;
  // The vector already has its four elements and does not grow, so the references stay valid, and
  // each thread writes only to its own element. The input bytes are shared but only read.
  for (auto& result : results) {
    threads.emplace_back([&bytes, &result] {
      // Repeating the work makes it likelier that the threads overlap; only the last of the three
      // results is kept and compared.
      for (int i = 0; i < 3; ++i) result = extract_pdf_text(bytes);
    });
  }
  // All threads must be joined before the results are read, and a std::thread destroyed while
  // still joinable would end the program.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) {
    EXPECT_EQ(result.outcome, expected.outcome);
    EXPECT_EQ(result.page_count, 3u);
  }
}

}  // namespace
}  // namespace pelr::documents::pdf
