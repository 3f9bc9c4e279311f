// Fuzz target for DOCX text: any bytes give either a failure sentence or
// paragraphs that keep the record's rules (page 0, indexes 0, 1, 2, ... with
// no gap, text never empty, text and labels valid UTF-8).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/unicode.h"
#include "documents/docx/text.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto paragraphs = pelr::documents::docx::extract_docx_text(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!paragraphs) {
    check(!paragraphs.error().message().empty());
    return 0;
  }
  for (std::size_t i = 0; i < paragraphs->size(); ++i) {
    const auto& p = (*paragraphs)[i];
    check(p.page == 0 && p.index == i);
    check(!p.text.empty() && pelr::base::is_valid_utf8(p.text));
    check(!p.clause_number ||
          (!p.clause_number->empty() && pelr::base::is_valid_utf8(*p.clause_number)));
  }
  return 0;
}
