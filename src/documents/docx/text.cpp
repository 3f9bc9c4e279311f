/*
 * Turns the main document part into paragraphs of plain text with their list labels. The XML
 * events pass through BodyWalk, which gathers raw paragraphs; these are then labelled, collapsed
 * and stripped of empty ones in document order. A missing or malformed main part is an error,
 * while numbering or styles that cannot be read only cost labels.
 */
#include "documents/docx/text.h"

#include <fmt/format.h>

#include <limits>
#include <optional>
#include <string>

#include "base/unicode.h"
#include "documents/docx/list_numbering.h"
#include "documents/docx/package.h"
#include "documents/white_space.h"
#include "documents/xml/references.h"
#include "documents/xml/xml_reader.h"

namespace pelr::documents::docx {

namespace {

using domain::documents::Paragraph;

constexpr std::string_view kMainPart = "word/document.xml";
constexpr std::string_view kNumberingPart = "word/numbering.xml";
constexpr std::string_view kStylesPart = "word/styles.xml";

struct RawParagraph {
  std::string text;
  std::optional<std::string> style_id;
  std::optional<NumberingPair> numbering;
};

// The body as raw paragraphs: text gathered, not yet collapsed; labels not yet
// computed.
class BodyWalk {
 public:
  void on_start(std::string_view name, std::string_view attributes) {
    if (name == "p") {
      // Paragraphs can nest, for instance through a text box. Only the outermost one opens a
      // record, so the text of inner ones joins it.
      if (depth_ == 0) open_ = RawParagraph{};
      ++depth_;
    } else if (name == "t") {
      // Character data outside this element, such as indentation between tags or field
      // instructions, is not document text.
      in_text_ = true;
    } else if (name == "tab" || name == "br" || name == "cr") {
      // A break counts wherever it stands, even in removed text.
      if (open_) open_->text += ' ';
    } else if (name == "noBreakHyphen") {
      // A hyphen the author typed is text; a soft hyphen is only layout and
      // reads as nothing.
      if (open_ && removal_depth_ == 0) open_->text += '-';
    } else if (name == "del" || name == "moveFrom") {
      // A depth rather than a flag, because removals can nest: text counts again only after the
      // outermost one closes.
      ++removal_depth_;
    } else if (name == "numPr") {
      pending_ = NumberingRef{};
    } else if (pending_ && (name == "numId" || name == "ilvl")) {
      read_numbering_ref_child(*pending_, name, attributes);
    } else if (name == "pStyle") {
      if (open_) open_->style_id = xml::attribute_value(attributes, "val");
    }
  }

  void on_end(std::string_view name) {
    if (name == "p") {
      // The record is stored when the outermost paragraph closes; the end of an inner one only
      // lowers the depth.
      if (depth_ == 1 && open_) {
        paragraphs_.push_back(std::move(*open_));
        open_.reset();
      }
      if (depth_ > 0) --depth_;
    } else if (name == "t") {
      in_text_ = false;
    } else if (name == "del" || name == "moveFrom") {
      if (removal_depth_ > 0) --removal_depth_;
    } else if (name == "numPr") {
      if (pending_ && open_) open_->numbering = pending_->pair();
      pending_.reset();
    }
  }

  void on_text(std::string_view text) {
    // A piece of text with invalid UTF-8 is left out whole, which keeps such bytes out of the
    // paragraph.
    if (counts() && base::is_valid_utf8(text)) open_->text += text;
  }

  void on_reference(std::string_view name) {
    if (!counts()) return;
    // A reference that does not resolve adds nothing, and the walk goes on.
    if (auto c = xml::resolve_reference(name)) base::append_utf8(open_->text, *c);
  }

  std::vector<RawParagraph> take() { return std::move(paragraphs_); }

 private:
  // Also guarantees that a paragraph is open, which on_text and on_reference rely on when they
  // dereference open_.
  bool counts() const { return in_text_ && removal_depth_ == 0 && open_; }

  std::size_t depth_ = 0;
  std::optional<RawParagraph> open_;
  bool in_text_ = false;
  std::size_t removal_depth_ = 0;
  std::optional<NumberingRef> pending_;
  std::vector<RawParagraph> paragraphs_;
};

// Unlike the walk over definitions, an XML fault here fails the whole extraction, so no partial
// body is returned.
Result<std::vector<RawParagraph>> walk_body(std::string_view bytes) {
  BodyWalk walk;
  xml::XmlReader reader(bytes);
  while (true) {
    auto event = reader.next();
    if (!event) {
      return fail(DocxErrorKind::kInvalidXml,
                  fmt::format("{} is not valid XML: {}", kMainPart, event.error().message()));
    }
    switch (event->kind) {
      case xml::XmlEventKind::kStart:
        walk.on_start(xml::local_name(event->name), event->attributes);
        break;
      case xml::XmlEventKind::kEnd:
        walk.on_end(xml::local_name(event->name));
        break;
      case xml::XmlEventKind::kText:
        walk.on_text(event->text);
        break;
      case xml::XmlEventKind::kReference:
        walk.on_reference(event->name);
        break;
      case xml::XmlEventKind::kEndOfDocument:
        return walk.take();
    }
  }
}

// A definition part that is absent or cannot be read counts as absent.
std::string optional_part(const zip::ZipArchive& package, std::string_view part) {
  auto content = read_docx_part(package, part);
  return content && *content ? std::move(**content) : std::string();
}

}  // namespace

Result<std::vector<Paragraph>> extract_docx_text(std::string_view bytes) {
  auto package = open_docx_package(bytes);
  if (!package) {
    return fail(DocxErrorKind::kNotReadable,
                fmt::format("not a readable .docx: {}", package.error().message()));
  }
  auto main = read_docx_part(*package, kMainPart);
  if (!main) return fail(main.error());
  if (!*main) {
    return fail(DocxErrorKind::kPartMissing, fmt::format("not a .docx: {} is missing", kMainPart));
  }
  ListNumbering numbering(parse_numbering(optional_part(*package, kNumberingPart)),
                          parse_styles(optional_part(*package, kStylesPart)));

  auto raw = walk_body(**main);
  if (!raw) return fail(raw.error());
  // The raw paragraphs own copies of their text, so the expanded part, up to 64 MiB, can be
  // released before the results are built.
  main->reset();

  std::vector<Paragraph> paragraphs;
  for (RawParagraph& paragraph : *raw) {
    // The label is computed before empty paragraphs are skipped, because the call advances the
    // list: an empty item between items 1 and 3 uses up number 2.
    auto label = numbering.label_for(paragraph.numbering, paragraph.style_id);
    std::string text = collapse_white_space(paragraph.text);
    if (text.empty()) continue;
    // The index counts kept paragraphs only, so skipped ones leave no gaps. It is capped at the
    // largest 32-bit value instead of wrapping.
    auto index = static_cast<std::uint32_t>(
        std::min<std::size_t>(paragraphs.size(), std::numeric_limits<std::uint32_t>::max()));
    paragraphs.push_back(Paragraph{0, index, std::move(label), std::move(text)});
  }
  return paragraphs;
}

}  // namespace pelr::documents::docx
