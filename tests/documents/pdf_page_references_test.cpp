#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/pdf/mupdf_state.h"
#include "documents/pdf/page_references.h"
#include "pdf_builder.h"

namespace pelr::documents::pdf {
namespace {

TEST(PdfPageReferences, SurplusFromObservedCounts) {
  struct Case {
    std::string name;
    PageLookupCounts counts;
    int surplus;
  };
  for (const auto& c : std::vector<Case>{
           {"leaky library, object lookup", {1, 2, 0}, 1},
           {"fixed library, object lookup", {1, 1, 0}, 0},
           {"leaky library, page made by the load", {1, 3, 1}, 1},
           {"fixed library, page made by the load", {1, 2, 1}, 0},
           {"second load of a page still open", {2, 2, 0}, 0},
           {"page found by walking the tree", {std::nullopt, std::nullopt, 0}, 0},
           {"failed lookup", {1, std::nullopt, 0}, 0},
           {"more than one too many: one given back", {1, 4, 1}, 1},
           {"a count that fell", {3, 2, 0}, 0},
       }) {
    EXPECT_EQ(surplus_page_references(c.counts), c.surplus) << c.name;
  }
}

// A MuPDF context and document of the test's own, with or without the page
// map MupdfDocument loads.
class TestPdf {
 public:
  TestPdf(const std::string& bytes, bool page_map)
      : context_(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT)) {
    fz_set_error_callback(context_, nullptr, nullptr);
    fz_set_warning_callback(context_, nullptr, nullptr);
    fz_stream* stream = fz_open_memory(
        context_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    document_ = guarded<pdf_document*>(
        context_, nullptr, [&] { return pdf_open_document_with_stream(context_, stream); });
    fz_drop_stream(context_, stream);
    if (page_map && document_ != nullptr) {
      page_map_ = guarded(context_, false, [&] {
        pdf_load_page_tree(context_, document_);
        return true;
      });
    }
  }
  TestPdf(const TestPdf&) = delete;
  TestPdf& operator=(const TestPdf&) = delete;
  ~TestPdf() {
    if (page_map_) pdf_drop_page_tree(context_, document_);
    pdf_drop_document(context_, document_);
    fz_drop_context(context_);
  }

  bool opened() const { return document_ != nullptr; }

  fz_page* load(int index) {
    return guarded<fz_page*>(context_, nullptr,
                             [&] { return load_page(context_, document_, index); });
  }
  void drop(fz_page* page) { fz_drop_page(context_, page); }

  // The references to page `index`'s object as a lookup finds it (its
  // dictionary through the page map, else the reference in its parent's
  // Kids): 1 while only the document holds it; -1 when there is no page.
  int references(int index) {
    pdf_obj* page = lookup_page_object(context_, document_, index);
    return page != nullptr ? pdf_obj_refs(context_, page) : -1;
  }

 private:
  fz_context* context_;
  pdf_document* document_ = nullptr;
  bool page_map_ = false;
};

std::string pages_pdf(int count) {
  std::vector<std::vector<std::vector<std::string>>> pages;
  for (int i = 1; i <= count; ++i) pages.push_back({{fmt::format("Page {}", i)}});
  return testing::text_pdf(pages);
}

// Read with the real MuPDF, whose lookups through the page map keep one
// reference too many: a page given back too often is freed while the
// cross-reference table (and an open page) still points to it, which the
// sanitizer build reports and the counts show.
TEST(PdfPageReferences, APageLoadedTwiceWhileOpenHoldsItsObjectOnce) {
  std::string bytes = pages_pdf(3);
  for (bool page_map : {true, false}) {
    TestPdf pdf(bytes, page_map);
    ASSERT_TRUE(pdf.opened());
    EXPECT_EQ(pdf.references(1), 1) << page_map;
    fz_page* first = pdf.load(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pdf.references(1), 2) << page_map;
    fz_page* second = pdf.load(1);
    ASSERT_EQ(second, first) << page_map;
    EXPECT_EQ(pdf.references(1), 2) << page_map;
    pdf.drop(second);
    EXPECT_EQ(pdf.references(1), 2) << page_map;
    pdf.drop(first);
    EXPECT_EQ(pdf.references(1), 1) << page_map;
  }
}

TEST(PdfPageReferences, EveryPageReadInTurnIsLeftAsFound) {
  constexpr int kPages = 40;
  std::string bytes = pages_pdf(kPages);
  for (bool page_map : {true, false}) {
    TestPdf pdf(bytes, page_map);
    ASSERT_TRUE(pdf.opened());
    for (int index = 0; index < kPages; ++index) {
      EXPECT_EQ(pdf.references(index), 1) << index << " " << page_map;
      fz_page* page = pdf.load(index);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(pdf.references(index), 2) << index << " " << page_map;
      pdf.drop(page);
      EXPECT_EQ(pdf.references(index), 1) << index << " " << page_map;
    }
    EXPECT_EQ(pdf.references(kPages), -1) << "no such page";
  }
}

}  // namespace
}  // namespace pelr::documents::pdf
