#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace pelr::documents::xml {

// The one failure of the reader: the bytes are not well-formed where it
// looked. The message says what was wrong and at which byte.
enum class XmlErrorKind { kMalformed };

enum class XmlEventKind { kStart, kEnd, kText, kReference, kEndOfDocument };

// One event; its views point into the reader's bytes.
struct XmlEvent {
  XmlEventKind kind = XmlEventKind::kEndOfDocument;
  // kStart, kEnd: the qualified element name ("w:p"). kReference: what stands
  // between '&' and ';' ("amp", "#65", "#x41").
  std::string_view name;
  // kText: the raw character data, neither trimmed nor decoded.
  std::string_view text;
  // kStart: the raw attribute text of the tag; read it with `attribute_value`.
  std::string_view attributes;
};

// A small pull reader of XML over bytes in memory, built for the parts of a
// DOCX package:
//  - a self-closing element is a kStart immediately followed by its kEnd;
//  - end tags must match their start tags; a stray or mismatched end tag, an
//    unterminated tag, comment, declaration or reference is a fault;
//  - comments, processing instructions, the XML declaration, document type
//    declarations (internal subset included) and CDATA sections are skipped
//    whole, so no entity is ever declared, expanded or fetched;
//  - each entity or character reference is its own kReference event; what it
//    stands for is the caller's choice (see `resolve_reference`);
//  - elements still open at the end are not a fault.
// Attributes are read only when asked for, so a malformed attribute costs that
// attribute and those after it, never the document.
//
// It views `bytes`, which must outlive it. Owned by one thread at a time.
class XmlReader {
 public:
  explicit XmlReader(std::string_view bytes);

  // The next event; kEndOfDocument at the end, and again on every later call.
  [[nodiscard]] Result<XmlEvent> next();

 private:
  // The tag at the current '<', or nothing when the markup was skipped.
  Result<std::optional<XmlEvent>> read_markup();
  Result<XmlEvent> read_end_tag();
  Result<XmlEvent> read_start_tag();
  Result<XmlEvent> read_reference();
  Result<bool> skip_to(std::string_view opener, std::string_view terminator, std::string_view what);
  Result<bool> skip_declaration();

  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> open_;
  bool end_pending_ = false;
};

// The part of a qualified name after the first ':', or the whole name.
std::string_view local_name(std::string_view qualified);

}  // namespace pelr::documents::xml
