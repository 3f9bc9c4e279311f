#pragma once

#include <string_view>

#include "documents/xml/xml_reader.h"

namespace pelr::documents::docx {

// Visits the elements of a definition part in document order, by local name:
// `on_start(local, attributes)` and `on_end(local)`. Character data and
// references play no part in definitions. A fault of the XML ends the walk
// without a report: what was visited before it stays in use.
template <class Visitor>
void walk_definition_elements(std::string_view bytes, Visitor& visitor) {
  xml::XmlReader reader(bytes);
  while (true) {
    auto event = reader.next();
    if (!event || event->kind == xml::XmlEventKind::kEndOfDocument) return;
    if (event->kind == xml::XmlEventKind::kStart) {
      visitor.on_start(xml::local_name(event->name), event->attributes);
    } else if (event->kind == xml::XmlEventKind::kEnd) {
      visitor.on_end(xml::local_name(event->name));
    }
  }
}

}  // namespace pelr::documents::docx
