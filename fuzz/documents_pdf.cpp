// Fuzz target for PDF text extraction through MuPDF: any bytes give an outcome
// without a crash, and a `text` outcome keeps the record's rules (pages from 1
// to the page count in order, indexes 0, 1, 2, ... with no gap, text never
// empty and valid UTF-8); a failure carries a reason.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "base/unicode.h"
#include "documents/pdf/extract.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelr::domain::documents;
  auto pdf = pelr::documents::pdf::extract_pdf_text(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (const auto* failed = std::get_if<FailedOutcome>(&pdf.outcome)) {
    check(!failed->reason.empty());
    return 0;
  }
  const auto* text = std::get_if<TextOutcome>(&pdf.outcome);
  if (text == nullptr) return 0;
  std::uint32_t page = 1;
  for (std::size_t i = 0; i < text->paragraphs.size(); ++i) {
    const auto& p = text->paragraphs[i];
    check(p.index == i && p.page >= page && p.page <= pdf.page_count);
    page = p.page;
    check(!p.text.empty() && pelr::base::is_valid_utf8(p.text));
  }
  return 0;
}
