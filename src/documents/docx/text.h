#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"
#include "domain/documents/extraction.h"

namespace pelr::documents::docx {

// The paragraphs of a DOCX file's body, in document order, table cells and
// text boxes included: one per paragraph with text, `page` 0, `index` from 0,
// the list label (never part of the text) as `clause_number`. Deleted and
// moved-away text is left out; inserted text is ordinary text; a non-breaking
// hyphen reads as "-" and a soft hyphen as nothing. Only the main
// part, the numbering part and the styles part are read; a missing or broken
// numbering or styles part costs labels, never the text.
//
// Pure; call from any thread. Fails with the DocxErrorKind sentences of
// documents/docx/package.h: a file that is not a ZIP archive, a main part that
// is missing, unreadable, corrupt, too large or not well-formed XML.
[[nodiscard]] Result<std::vector<domain::documents::Paragraph>> extract_docx_text(
    std::string_view bytes);

}  // namespace pelr::documents::docx
