// Text in fonts a PDF names without embedding them. The program carries only
// the standard PDF fonts and a stand-in for Chinese, Japanese and Korean
// faces (src/documents/pdf/builtin_fonts.cpp); such text must still read as
// it did with all of MuPDF's fonts linked in. The expected texts are those
// MuPDF gives with its whole font table.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/pdf/extract.h"
#include "outcome_printer.h"
#include "pdf_builder.h"

namespace pelr::documents::pdf {
namespace {

using domain::documents::ExtractionOutcome;
using domain::documents::TextOutcome;
using testing::PdfBuilder;

// A one-page PDF that shows `text` (already in the content stream's string
// syntax) in the font `font`; `extra` objects follow it (its descendants).
std::string one_font_pdf(const std::string& font, const std::vector<std::string>& extra,
                         const std::string& text) {
  PdfBuilder pdf;
  int catalog = pdf.reserve();
  int tree = pdf.reserve();
  int font_object = pdf.add(font);
  for (const std::string& body : extra) pdf.add(body);
  int content = pdf.add_stream("", fmt::format("BT /F1 12 Tf 72 700 Td {} Tj ET", text));
  int page =
      pdf.add(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 612 792] /Contents {} 0 R "
                          "/Resources << /Font << /F1 {} 0 R >> >> >>",
                          tree, content, font_object));
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{} 0 R] /Count 1 >>", page));
  return pdf.finish(catalog);
}

// `text` as a hexadecimal string of UTF-16 code units, for a UCS-2 CMap.
std::string ucs2_hex(std::u16string_view text) {
  std::string hex = "<";
  for (char16_t unit : text) hex += fmt::format("{:04X}", static_cast<unsigned>(unit));
  return hex + ">";
}

// A Type0 font of `ordering` whose CID font is not embedded.
std::vector<std::string> cid_font(const std::string& name, const std::string& ordering,
                                  const std::string& subtype) {
  return {fmt::format("<< /Type /Font /Subtype /{} /BaseFont /{} /CIDSystemInfo << /Registry "
                      "(Adobe) /Ordering ({}) /Supplement 2 >> /FontDescriptor 5 0 R /DW 1000 >>",
                      subtype, name, ordering),
          fmt::format("<< /Type /FontDescriptor /FontName /{} /Flags 6 /FontBBox [0 -120 1000 880] "
                      "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>",
                      name)};
}

TEST(PdfFonts, TextInFontsThePdfDoesNotEmbed) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string text;
  };
  const std::string sentence = "The Supplier shall deliver the Goods within thirty days.";
  const std::vector<Case> cases = {
      // Widths from the standard font itself, since the PDF gives none.
      {"Helvetica without widths",
       one_font_pdf("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", {},
                    "(" + sentence + ")"),
       sentence},
      {"Times-Bold",
       one_font_pdf("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding "
                    "/WinAnsiEncoding >>",
                    {}, "(" + sentence + ")"),
       sentence},
      // Arial stands in by the standard sans-serif font.
      {"TrueType Arial",
       one_font_pdf("<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT /Encoding "
                    "/WinAnsiEncoding >>",
                    {}, "(" + sentence + ")"),
       sentence},
      // The characters of Symbol come from the font's own encoding.
      {"Symbol",
       one_font_pdf("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>", {}, "(abgdpS)"),
       "\u03b1\u03b2\u03b3\u03b4\u03c0\u03a3"},
      {"Japanese, not embedded",
       one_font_pdf("<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding "
                    "/UniJIS-UCS2-H /DescendantFonts [4 0 R] >>",
                    cid_font("KozMinPro-Regular", "Japan1", "CIDFontType0"),
                    ucs2_hex(u"契約書第一条甲は乙に対し、本件業務を委託する。")),
       "契約書第一条甲は乙に対し、本件業務を委託する。"},
      {"Korean, not embedded",
       one_font_pdf("<< /Type /Font /Subtype /Type0 /BaseFont /Batang /Encoding /UniKS-UCS2-H "
                    "/DescendantFonts [4 0 R] >>",
                    cid_font("Batang", "Korea1", "CIDFontType2"), ucs2_hex(u"계약서제일조")),
       "계약서제일조"},
  };
  for (const Case& c : cases) {
    PdfText pdf = extract_pdf_text(c.bytes);
    EXPECT_EQ(pdf.outcome, ExtractionOutcome(TextOutcome{{{1, 0, std::nullopt, c.text}}}))
        << c.name;
  }
}

}  // namespace
}  // namespace pelr::documents::pdf
