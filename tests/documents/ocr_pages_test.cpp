// Which picture of each page OCR sends, and in which form: the search over a
// page's resources, the largest picture, JPEG as stored and everything else
// decoded to PNG.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "documents/ocr/ocr_text.h"
#include "documents/ocr/page_pictures.h"
#include "documents/pdf/mupdf_document.h"
#include "fixtures.h"
#include "pdf_builder.h"

namespace pelr::documents::ocr {
namespace {

using pdf::MupdfDocument;
using pdf::PageImage;
using testing::deflate;
using testing::fixture;
using testing::PdfBuilder;

// The small JPEG that every page of the long scan shows (60x80), as stored.
std::string small_jpeg() {
  std::string bytes = fixture("ocr-long-scan.pdf");
  auto document = MupdfDocument::open(bytes);
  EXPECT_TRUE(document);
  std::vector<PageImage> images = document->page_images(0);
  EXPECT_EQ(images.size(), 1u);
  return images.empty() ? "" : images[0].bytes;
}

// A grey picture of `width` x `height` whose samples are Flate-compressed.
std::string grey_picture_entries(int width, int height) {
  return fmt::format(
      "/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Filter /FlateDecode",
      width, height);
}

std::string grey_samples(int width, int height) {
  // Noise, so that the picture stays larger than a JPEG logo once compressed.
  std::string samples;
  std::uint32_t state = 1;
  for (int i = 0; i < width * height; ++i) {
    state = state * 1664525u + 1013904223u;
    samples += static_cast<char>(state >> 24);
  }
  return deflate(samples);
}

// (width, height) of a PNG file, from its header.
std::optional<std::pair<int, int>> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  auto at = [&](std::size_t i) {
    return (static_cast<unsigned char>(png[i]) << 24) |
           (static_cast<unsigned char>(png[i + 1]) << 16) |
           (static_cast<unsigned char>(png[i + 2]) << 8) | static_cast<unsigned char>(png[i + 3]);
  };
  return std::pair{static_cast<int>(at(16)), static_cast<int>(at(20))};
}

// A PDF of pages whose resources are given as XObject entries; `objects`
// holds the pictures and forms they name.
class PicturePdf {
 public:
  PicturePdf() : catalog_(pdf_.reserve()), tree_(pdf_.reserve()) {}

  int stream(std::string_view entries, std::string_view data) {
    return pdf_.add_stream(entries, data);
  }

  // A Form whose resources name `xobjects` ("/Im1 5 0 R ...").
  int form(std::string_view xobjects) {
    return pdf_.add_stream(
        fmt::format("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << {} "
                    ">> >>",
                    xobjects),
        "");
  }

  void page(std::string_view xobjects) {
    kids_.push_back(pdf_.add(fmt::format(
        "<< /Type /Page /Parent {} 0 R /MediaBox [0 0 612 792] /Resources << /XObject << {} >> "
        ">> >>",
        tree_, xobjects)));
  }

  std::string finish() {
    std::string kids;
    for (int kid : kids_) kids += fmt::format("{} 0 R ", kid);
    pdf_.set(catalog_, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree_));
    pdf_.set(tree_, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, kids_.size()));
    return pdf_.finish(catalog_);
  }

 private:
  PdfBuilder pdf_;
  int catalog_;
  int tree_;
  std::vector<int> kids_;
};

// The pages OCR sends, each picture made as the run makes it.
std::vector<OcrPage> pages_of(const std::string& bytes) {
  auto document = MupdfDocument::open(bytes);
  EXPECT_TRUE(document) << document.error().message();
  if (!document) return {};
  std::vector<PagePicture> chosen = choose_pictures(*document);
  PagePictures pictures(std::move(*document), chosen);
  std::vector<OcrPage> pages;
  for (const PagePicture& picture : chosen) {
    if (std::optional<OcrPage> page = pictures.make(picture)) pages.push_back(std::move(*page));
  }
  return pages;
}

TEST(OcrPictures, LargestDecidesAndLaterWinsATie) {
  auto sized = [](std::vector<std::size_t> sizes) {
    std::vector<PageImage> images;
    for (std::size_t size : sizes)
      images.push_back({.filter = "DCTDecode", .bytes = std::string(size, 'x')});
    return images;
  };
  EXPECT_EQ(largest_picture(sized({3, 5, 5, 2})), 2u);
  EXPECT_EQ(largest_picture(sized({9, 5})), 0u);
  EXPECT_EQ(largest_picture(sized({})), std::nullopt);
}

TEST(OcrPictures, OnlyAPictureStoredAsJpegIsSentAsStored) {
  struct Case {
    std::string filter;
    bool only;
    bool as_stored;
  };
  for (const Case& c : std::vector<Case>{{"DCTDecode", true, true},
                                         {"DCTDecode", false, false},
                                         {"dctdecode", true, false},
                                         {"FlateDecode", true, false},
                                         {"CCITTFaxDecode", true, false},
                                         {"JBIG2Decode", true, false}}) {
    EXPECT_EQ(sent_as_stored({.filter = c.filter, .only_filter = c.only}), c.as_stored)
        << c.filter << " " << c.only;
  }
}

// A picture's weight is known before its file is made and bounds that file:
// a JPEG's stored size, three bytes a pixel for a decoded one, and never
// more than the largest picture that is decoded at all.
TEST(OcrPictures, WeightsBoundTheFilesBeforeTheyAreMade) {
  PicturePdf pdf;
  const std::string jpeg = small_jpeg();
  int stored = pdf.stream(
      "/Type /XObject /Subtype /Image /Width 60 /Height 80 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Filter /DCTDecode",
      jpeg);
  int grey = pdf.stream(grey_picture_entries(300, 200), grey_samples(300, 200));
  int rgb = pdf.stream(
      "/Type /XObject /Subtype /Image /Width 120 /Height 90 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /FlateDecode",
      deflate(std::string(120 * 90 * 3, '\x40')));
  // Claims 40,000 x 40,000 in a few bytes: refused when decoded.
  int huge = pdf.stream(grey_picture_entries(40000, 40000), deflate("x"));
  for (int picture : {stored, grey, rgb, huge}) pdf.page(fmt::format("/Im {} 0 R", picture));
  const std::string bytes = pdf.finish();

  auto document = MupdfDocument::open(bytes);
  ASSERT_TRUE(document) << document.error().message();
  std::vector<PagePicture> chosen = choose_pictures(*document);
  ASSERT_EQ(chosen.size(), 4u);
  const std::vector<std::uint64_t> weights{jpeg.size(), 300 * 200 * 3, 120 * 90 * 3,
                                           pdf::kMaxPictureSamples};
  for (std::size_t i = 0; i < chosen.size(); ++i) EXPECT_EQ(chosen[i].weight, weights[i]) << i;

  std::vector<OcrPage> pages = pages_of(bytes);
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_LE(pages[i].bytes->size(), weights[i]) << i;
  }
}

// The committed scan: a JPEG page, a fax-coded page and a Flate page, each
// sent; the last two as PNG pictures of the size the scanner made.
TEST(OcrPictures, EachPageOfTheScanIsSent) {
  std::vector<OcrPage> pages = pages_of(fixture("ocr-scan.pdf"));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].page, 1u);
  EXPECT_EQ(pages[0].media_type, "image/jpeg");
  EXPECT_TRUE(pages[0].bytes->starts_with("\xff\xd8\xff"));
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(pages[i].page, i + 1);
    EXPECT_EQ(pages[i].media_type, "image/png");
    EXPECT_EQ(png_size(*pages[i].bytes), (std::pair{i == 1 ? 640 : 680, 800}));
  }
}

TEST(OcrPictures, OnlyTheFirstFortyPagesAreRead) {
  std::vector<OcrPage> pages = pages_of(fixture("ocr-long-scan.pdf"));
  ASSERT_EQ(pages.size(), kMaxOcrPages);
  for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].page, i + 1);
}

TEST(OcrPictures, PictureSearchAndChoice) {
  const std::string jpeg = small_jpeg();
  ASSERT_FALSE(jpeg.empty());
  PicturePdf pdf;
  const std::string jpeg_entries =
      "/Type /XObject /Subtype /Image /Width 60 /Height 80 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8";
  int logo = pdf.stream(jpeg_entries + " /Filter /DCTDecode", jpeg);
  int big = pdf.stream(grey_picture_entries(300, 200), grey_samples(300, 200));
  int wrapped = pdf.stream(jpeg_entries + " /Filter [/FlateDecode /DCTDecode]", deflate(jpeg));
  int raw = pdf.stream(jpeg_entries, std::string(60 * 80, '\x80'));
  int huge = pdf.stream(grey_picture_entries(100000, 100000), deflate("tiny"));
  // Forms four and five levels below the page, each holding a picture.
  int deep = logo;
  std::vector<int> forms;
  for (int level = 0; level < 5; ++level) {
    deep = pdf.form(fmt::format("/X {} 0 R", deep));
    forms.push_back(deep);
  }
  int shared = pdf.stream(jpeg_entries + " /Filter /DCTDecode", jpeg);

  pdf.page(fmt::format("/Logo {} 0 R /Scan {} 0 R", logo, big));  // 1: largest is Flate
  pdf.page(fmt::format("/Im {} 0 R", wrapped));                   // 2: Flate over a JPEG
  pdf.page(fmt::format("/Im {} 0 R", raw));                       // 3: no filter
  pdf.page(fmt::format("/Im {} 0 R", huge));                      // 4: too large to decode
  pdf.page(fmt::format("/F {} 0 R", forms[3]));                   // 5: picture 4 levels down
  pdf.page(fmt::format("/F {} 0 R", forms[4]));                   // 6: picture 5 levels down
  pdf.page(fmt::format("/A {} 0 R /B {} 0 R", shared, shared));   // 7: one picture twice
  pdf.page(fmt::format("/A {} 0 R", shared));                     // 8: the same again

  std::vector<OcrPage> pages = pages_of(pdf.finish());
  std::vector<std::uint32_t> numbers;
  for (const OcrPage& page : pages) numbers.push_back(page.page);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 5, 7, 8}));
  ASSERT_EQ(pages.size(), 5u);
  // The scan, not the logo, and decoded since it is no JPEG.
  EXPECT_EQ(pages[0].media_type, "image/png");
  EXPECT_EQ(png_size(*pages[0].bytes), (std::pair{300, 200}));
  // A JPEG under Flate is no JPEG file as stored: it is decoded too.
  EXPECT_EQ(pages[1].media_type, "image/png");
  EXPECT_EQ(png_size(*pages[1].bytes), (std::pair{60, 80}));
  for (std::size_t i : {2u, 3u, 4u}) {
    EXPECT_EQ(pages[i].media_type, "image/jpeg");
    EXPECT_EQ(*pages[i].bytes, jpeg);
  }
}

// A picture shown by several pages is decoded once for the run: every page
// gets the same file, also when four workers make the pages at once.
TEST(OcrPictures, APictureSharedByPagesIsDecodedOnce) {
  PicturePdf pdf;
  int shared = pdf.stream(grey_picture_entries(300, 200), grey_samples(300, 200));
  int own = pdf.stream(grey_picture_entries(200, 100), grey_samples(200, 100));
  for (std::size_t page = 1; page <= kMaxOcrPages; ++page) {
    pdf.page(fmt::format("/Im {} 0 R", page == 2 ? own : shared));
  }
  std::string bytes = pdf.finish();

  std::vector<OcrPage> pages = pages_of(bytes);
  ASSERT_EQ(pages.size(), kMaxOcrPages);
  EXPECT_EQ(png_size(*pages[0].bytes), (std::pair{300, 200}));
  EXPECT_EQ(png_size(*pages[1].bytes), (std::pair{200, 100}));
  for (std::size_t i = 2; i < pages.size(); ++i) EXPECT_EQ(pages[i].bytes, pages[0].bytes) << i;

  auto document = MupdfDocument::open(bytes);
  ASSERT_TRUE(document);
  std::vector<PagePicture> chosen = choose_pictures(*document);
  PagePictures pictures(std::move(*document), chosen);
  std::vector<std::shared_ptr<const std::string>> made(chosen.size());
  {
    std::vector<std::jthread> workers;
    for (std::size_t worker = 0; worker < 4; ++worker) {
      workers.emplace_back([&, worker] {
        for (std::size_t i = worker; i < chosen.size(); i += 4) {
          std::optional<OcrPage> page = pictures.make(chosen[i]);
          if (page) made[i] = page->bytes;
        }
      });
    }
  }
  ASSERT_NE(made[0], nullptr);
  EXPECT_EQ(*made[0], *pages[0].bytes);
  for (std::size_t i = 2; i < made.size(); ++i) EXPECT_EQ(made[i], made[0]) << i;
}

// MuPDF makes the pictures within the document's memory bound: a picture
// that needs more is not sent, and the page is left out like one whose
// picture cannot be decoded.
TEST(OcrPictures, APicturePastTheMemoryBoundIsNotSent) {
  PicturePdf pdf;
  // 9 MB of samples, stored in a few kilobytes.
  int scan = pdf.stream(grey_picture_entries(3000, 3000), deflate(std::string(3000 * 3000, 'x')));
  pdf.page(fmt::format("/Im {} 0 R", scan));
  const std::string bytes = pdf.finish();
  for (std::uint64_t bound : {std::uint64_t{8} << 20, pdf::kMaxReadingMemory}) {
    auto document = MupdfDocument::open(bytes, {.memory_bytes = bound});
    ASSERT_TRUE(document) << document.error().message();
    std::vector<PagePicture> chosen = choose_pictures(*document);
    ASSERT_EQ(chosen.size(), 1u);
    PagePictures pictures(std::move(*document), chosen);
    std::optional<OcrPage> page = pictures.make(chosen[0]);
    EXPECT_EQ(page.has_value(), bound == pdf::kMaxReadingMemory) << bound;
  }
}

TEST(OcrText, PromptIsItsFixedText) {
  EXPECT_EQ(kOcrPrompt.size(), 510u);
  EXPECT_TRUE(
      kOcrPrompt.starts_with("Transcribe the text of this page exactly as it appears.\n\n"));
  EXPECT_TRUE(kOcrPrompt.ends_with("no preamble, no commentary."));
}

TEST(OcrText, LinesBecomeParagraphs) {
  struct Case {
    std::string text;
    std::uint32_t page;
    std::uint32_t first;
    std::vector<std::pair<std::uint32_t, std::string>> paragraphs;  // index, text
  };
  const std::vector<Case> cases{
      {"One.\r\n\r\n  Two  words \r\nThree", 2, 5, {{5, "One."}, {6, "Two  words"}, {7, "Three"}}},
      {"\n \t\n\u00a0\n", 1, 0, {}},
      {"", 1, 0, {}},
      {"Last line\n", 3, 0, {{0, "Last line"}}},
  };
  for (const Case& c : cases) {
    std::vector<domain::documents::Paragraph> expected;
    for (const auto& [index, text] : c.paragraphs) {
      expected.push_back({.page = c.page, .index = index, .text = text});
    }
    EXPECT_EQ(ocr_paragraphs(c.text, c.page, c.first), expected) << c.text;
  }
}

}  // namespace
}  // namespace pelr::documents::ocr
