#pragma once

namespace pelr::domain::documents {

// The kind of an attached document, in this order; written as "pdf" and "docx".
enum class DocumentKind { kPdf, kDocx };

}  // namespace pelr::domain::documents
