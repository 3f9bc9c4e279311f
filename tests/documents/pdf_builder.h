#pragma once

// Test-only: writes small PDF files in memory (objects, cross-reference table,
// trailer) so the reader can be tried on shapes that are hard to get from a
// word processor: images inside nested forms, inherited resources, empty page
// trees, pages of exactly known lines.

#include <fmt/format.h>
#include <zlib.h>

#include <string>
#include <string_view>
#include <vector>

namespace pelr::documents::testing {

class PdfBuilder {
 public:
  // A new object number whose body is set later.
  int reserve() {
    bodies_.emplace_back();
    return static_cast<int>(bodies_.size());
  }

  void set(int number, std::string body) { bodies_[number - 1] = std::move(body); }

  int add(std::string body) {
    int number = reserve();
    set(number, std::move(body));
    return number;
  }

  int add_stream(std::string_view dict_entries, std::string_view data) {
    return add(
        fmt::format("<< {} /Length {} >>\nstream\n{}\nendstream", dict_entries, data.size(), data));
  }

  // The file, with `root` as the catalog and `extra_trailer` added to the trailer.
  std::string finish(int root, std::string_view extra_trailer = "") const {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      offsets.push_back(out.size());
      out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, bodies_[i]);
    }
    std::size_t xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", bodies_.size() + 1);
    for (std::size_t offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
    out += fmt::format("trailer\n<< /Size {} /Root {} 0 R {} >>\nstartxref\n{}\n%%EOF\n",
                       bodies_.size() + 1, root, extra_trailer, xref);
    return out;
  }

 private:
  std::vector<std::string> bodies_;
};

// `data` compressed as a FlateDecode stream stores it.
inline std::string deflate(std::string_view data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           data.size());
  out.resize(size);
  return out;
}

// A one-page PDF whose tiny content draws a form `levels` deep, each form
// drawing the one below it `fanout` times: fanout^levels "q Q" pairs in all.
inline std::string nested_forms_pdf(int levels, int fanout) {
  PdfBuilder pdf;
  int catalog = pdf.reserve();
  int tree = pdf.reserve();
  std::string draw;
  for (int i = 0; i < fanout; ++i) draw += "q Q ";
  int form = pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", draw);
  draw.clear();
  for (int i = 0; i < fanout; ++i) draw += "/X Do ";
  for (int level = 1; level < levels; ++level) {
    form = pdf.add_stream(fmt::format("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                      "/Resources << /XObject << /X {} 0 R >> >>",
                                      form),
                          draw);
  }
  int content = pdf.add_stream("", draw);
  int page =
      pdf.add(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 10 10] /Contents {} 0 R "
                          "/Resources << /XObject << /X {} 0 R >> >> >>",
                          tree, content, form));
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{} 0 R] /Count 1 >>", page));
  return pdf.finish(catalog);
}

// A content stream that writes `blocks` top-down in Helvetica: the lines of a
// block close together, a wide gap between blocks.
inline std::string text_content(const std::vector<std::vector<std::string>>& blocks) {
  std::string content;
  double y = 780;
  for (const auto& block : blocks) {
    for (const std::string& line : block) {
      content += fmt::format("BT /F1 11 Tf 72 {} Td ({}) Tj ET\n", y, line);
      y -= 14;
    }
    y -= 30;
  }
  return content;
}

// A PDF whose pages draw, with Helvetica as /F1, the content streams that
// `add_contents(pdf)` adds to it: the numbers it returns, one per page.
template <class AddContents>
std::string helvetica_pdf(AddContents add_contents) {
  PdfBuilder pdf;
  int catalog = pdf.reserve();
  int tree = pdf.reserve();
  int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::vector<int> contents = add_contents(pdf);
  std::string kids;
  for (int content : contents) {
    int page = pdf.add(
        fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 612 792] /Contents {} 0 R "
                    "/Resources << /Font << /F1 {} 0 R >> >> >>",
                    tree, content, font));
    kids += fmt::format("{} 0 R ", page);
  }
  pdf.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
  pdf.set(tree, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, contents.size()));
  return pdf.finish(catalog);
}

// A PDF whose pages show these blocks of lines (one entry per page).
inline std::string text_pdf(const std::vector<std::vector<std::vector<std::string>>>& pages) {
  return helvetica_pdf([&](PdfBuilder& pdf) {
    std::vector<int> contents;
    for (const auto& blocks : pages) contents.push_back(pdf.add_stream("", text_content(blocks)));
    return contents;
  });
}

// A PDF of `pages` pages that all draw one Flate-compressed content stream
// `content`: a small file that costs a reader as much as its content unfolds
// to, once per page.
inline std::string shared_content_pdf(std::string_view content, int pages) {
  return helvetica_pdf([&](PdfBuilder& pdf) {
    return std::vector<int>(pages, pdf.add_stream("/Filter /FlateDecode", deflate(content)));
  });
}

}  // namespace pelr::documents::testing
