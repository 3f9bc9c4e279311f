/*
 * Collects the parent and the list of each style while the element walk passes through the styles
 * part. A style enters the table at its closing tag, so one cut off by an XML fault is left out.
 * Parents are recorded by id only; ListNumbering follows them when it needs a label.
 */
#include "documents/docx/element_walk.h"
#include "documents/docx/numbering.h"
#include "documents/xml/references.h"

namespace pelr::documents::docx {

namespace {

class StylesParser {
 public:
  void on_start(std::string_view name, std::string_view attributes) {
    if (name == "style") {
      style_id_ = xml::attribute_value(attributes, "styleId");
      current_ = StyleDef{};
    } else if (name == "basedOn") {
      current_.based_on = xml::attribute_value(attributes, "val");
    } else if (name == "numPr") {
      pending_ = NumberingRef{};
    } else if (pending_ && (name == "numId" || name == "ilvl")) {
      read_numbering_ref_child(*pending_, name, attributes);
    }
  }

  void on_end(std::string_view name) {
    if (name == "style") {
      // A style without an id is dropped, as nothing could refer to it; of two with one id, the
      // later replaces the earlier.
      if (style_id_) table_[*style_id_] = std::move(current_);
      style_id_.reset();
      current_ = StyleDef{};
    } else if (name == "numPr") {
      if (pending_) current_.numbering = pending_->pair();
      pending_.reset();
    }
  }

  StyleTable take() { return std::move(table_); }

 private:
  std::optional<std::string> style_id_;
  StyleDef current_;
  std::optional<NumberingRef> pending_;
  StyleTable table_;
};

}  // namespace

StyleTable parse_styles(std::string_view bytes) {
  StylesParser parser;
  walk_definition_elements(bytes, parser);
  return parser.take();
}

}  // namespace pelr::documents::docx
