// Fuzz target for the XML pull reader: any bytes give events until the end or
// a fault with a message; every view lies inside the input, every end tag
// closes the start tag it should, and attribute values come out as UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "documents/xml/references.h"
#include "documents/xml/xml_reader.h"

namespace {

using pelr::documents::xml::XmlEventKind;

void check(bool ok) {
  if (!ok) std::abort();
}

bool inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  pelr::documents::xml::XmlReader reader(bytes);
  std::vector<std::string_view> open;
  while (true) {
    auto event = reader.next();
    if (!event) {
      check(!event.error().message().empty());
      return 0;
    }
    check(inside(event->name, bytes) && inside(event->text, bytes) &&
          inside(event->attributes, bytes));
    switch (event->kind) {
      case XmlEventKind::kStart:
        check(!event->name.empty());
        open.push_back(event->name);
        for (std::string_view local : {"val", "styleId", "ilvl"}) {
          auto value = pelr::documents::xml::attribute_value(event->attributes, local);
          check(!value || pelr::base::is_valid_utf8(*value));
        }
        break;
      case XmlEventKind::kEnd:
        check(!open.empty() && open.back() == event->name);
        open.pop_back();
        break;
      case XmlEventKind::kText:
        check(!event->text.empty());
        break;
      case XmlEventKind::kReference:
        pelr::documents::xml::resolve_reference(event->name);
        break;
      case XmlEventKind::kEndOfDocument:
        return 0;
    }
  }
}
