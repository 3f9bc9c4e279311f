/*
 * Turns a draft into the bytes of a Word document. render_draft_docx loads the draft, makes its
 * outline and calls draft_to_docx, which fills a DocxBody with the title and one indented
 * paragraph per node, wraps it as the main document part and hands that, with the fixed parts, to
 * pack_parts. Paragraphs appear in the order they are added, so the title goes first. Texts are
 * escaped once, in append_run_text, and everything else is appended as ready markup.
 */
#include "drafting/docx_writer.h"

#include <limits>
#include <utility>

#include "base/unicode.h"
#include "drafting/docx_package.h"
#include "drafting/draft_view.h"
#include "drafting/drafting_errors.h"
#include "readmodel/draft_queries.h"

namespace pelr::drafting {

namespace dd = domain::drafting;

namespace {

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// XML 1.0 carries TAB, LF, CR and everything from U+0020 but U+FFFE and
// U+FFFF; LF and CR are dropped from run texts anyway.
bool drop_from_run(char32_t c) {
  return (c < 0x20 && c != U'\t') || c == 0xFFFE || c == 0xFFFF;
}

// Walks the text one decoded character at a time, escaping XML's five special characters and
// dropping those a run must not hold. For example, `A & <B>` becomes `A &amp; &lt;B&gt;`.
void append_run_text(std::string& xml, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    base::DecodedChar decoded = base::decode_utf8_at(text, pos);
    switch (decoded.value) {
      case U'&':
        xml += "&amp;";
        break;
      case U'<':
        xml += "&lt;";
        break;
      case U'>':
        xml += "&gt;";
        break;
      case U'"':
        xml += "&quot;";
        break;
      case U'\'':
        xml += "&apos;";
        break;
      default:
        if (!drop_from_run(decoded.value)) {
          // Well-formed characters are copied byte for byte. For a malformed sequence the value
          // reported by the decoder is encoded instead, because the raw bytes would break the
          // declared UTF-8 encoding.
          if (decoded.valid) {
            xml.append(text.substr(pos, decoded.size));
          } else {
            base::append_utf8(xml, decoded.value);
          }
        }
    }
    // Advances by the size in the source text, which can differ from the number of bytes written.
    pos += decoded.size;
  }
}

// A run of `text`; titles keep their outer spaces, so every run preserves them.
void append_run(std::string& xml, std::string_view properties, std::string_view text) {
  xml += "<w:r>";
  // Inserted unescaped, so it has to be empty or a complete w:rPr element, which must stand before
  // the text.
  xml += properties;
  xml += "<w:t xml:space=\"preserve\">";
  append_run_text(xml, text);
  xml += "</w:t></w:r>";
}

std::string document_part(const DocxBody& body) {
  std::string xml(kXmlDeclaration);
  xml += "<w:document xmlns:w=\"";
  xml += kMainNamespace;
  xml += "\"><w:body>";
  // Already escaped, so it goes in as it is. The section properties that follow must remain the
  // last child of w:body. Their 1701 margins are 1701 / 20 = 85.05 points, about 30 mm.
  xml += body.xml();
  // A4 portrait and the default section's margins, in twentieths of a point.
  xml +=
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "<w:pgMar w:top=\"1985\" w:right=\"1701\" w:bottom=\"1701\" w:left=\"1701\" "
      "w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/></w:sectPr>";
  xml += "</w:body></w:document>";
  return xml;
}

// Each part of the package needs a content type: .rels and .xml files get one by extension, and
// the Override entries name the more specific ones. Part names start with a slash here but not in
// the list given to pack_parts. A new part of a special type needs an Override here, an entry in
// that list and usually a relationship.
constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "<Override PartName=\"/word/fontTable.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>"
    "</Types>";

// A reader starts from these package relationships and finds the main document by the relationship
// type, so Target must match the name the part is packed under.
constexpr std::string_view kPackageRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Targets are relative to the folder of the main document, so "styles.xml" means word/styles.xml.
// The ids need to be unique only within this part.
constexpr std::string_view kDocumentRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
    "Target=\"settings.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\" "
    "Target=\"fontTable.xml\"/>"
    "</Relationships>";

// Document defaults: one font and size for every run, no spacing tricks.
constexpr std::string_view kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\" "
    "w:eastAsia=\"Liberation Serif\" w:cs=\"Liberation Serif\"/>"
    "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"en-GB\"/>"
    "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
    "<w:spacing w:after=\"120\"/></w:pPr></w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
    "<w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
    "</w:styles>";

// The tab stop of 720 twips is half an inch, the same as one outline level in outline_indent.
constexpr std::string_view kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:defaultTabStop w:val=\"720\"/><w:compat/></w:settings>";

// Describes the font that kStyles names, so the two must change together.
constexpr std::string_view kFontTable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:font w:name=\"Liberation Serif\"><w:family w:val=\"roman\"/></w:font>"
    "</w:fonts>";

}  // namespace

void DocxBody::add_title(std::string_view title) {
  xml_ += "<w:p>";
  // w:b covers ordinary text and w:bCs complex scripts such as Arabic; both are needed for a title
  // to be bold in either.
  append_run(xml_, "<w:rPr><w:b/><w:bCs/></w:rPr>", title);
  xml_ += "</w:p>";
}

void DocxBody::add_indented(std::string_view text, std::int32_t left_twips) {
  // Paragraph properties must come before the runs of the paragraph.
  xml_ += "<w:p><w:pPr><w:ind w:left=\"";
  xml_ += std::to_string(left_twips);
  xml_ += "\"/></w:pPr>";
  append_run(xml_, "", text);
  xml_ += "</w:p>";
}

// Depth 0 gives no indent and depth 3 gives 2160 twips, an inch and a half.
std::int32_t outline_indent(std::size_t depth) {
  constexpr std::size_t kPerLevel = 720;
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  // Tested by division before multiplying, so the product cannot overflow. Depth 2982616 still
  // gives 2147483520; from the next depth on the result stays at the largest 32-bit value.
  if (depth > kMax / kPerLevel) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(depth * kPerLevel);
}

// Writes the node before its children, so paragraphs come out in reading order. The numbering is
// plain text: label "2.1" and text "Term" give "2.1 Term", with no Word list behind it. Recursion
// goes as deep as the outline is nested.
void write_outline_paragraph(DocxBody& body, const dd::NumberedNode& node, std::size_t depth) {
  std::string text = node.label;
  text += ' ';
  text += node.text;
  body.add_indented(text, outline_indent(depth));
  for (const dd::NumberedNode& child : node.children) {
    write_outline_paragraph(body, child, depth + 1);
  }
}

Result<std::string> draft_to_docx(const std::vector<dd::NumberedNode>& outline,
                                  std::string_view title) {
  DocxBody body;
  body.add_title(title);
  // An empty outline is no error and gives a document with only the title paragraph.
  for (const dd::NumberedNode& node : outline) write_outline_paragraph(body, node, 0);
  // Kept in a local because a PackagePart only views its bytes, and libzip reads them as late as
  // zip_close inside pack_parts.
  const std::string document = document_part(body);
  // These names have to agree with the content types and relationship targets above.
  return pack_parts({{"[Content_Types].xml", kContentTypes},
                     {"_rels/.rels", kPackageRelationships},
                     {"word/document.xml", document},
                     {"word/_rels/document.xml.rels", kDocumentRelationships},
                     {"word/styles.xml", kStyles},
                     {"word/settings.xml", kSettings},
                     {"word/fontTable.xml", kFontTable}});
}

Result<std::string> render_draft_docx(const base::sqlite::Pool& pool, const Uuid& draft_id) {
  auto loaded = readmodel::load_draft_with_sections(pool, draft_id);
  // Two layers are tested: the outer result fails when loading fails, and that error is passed on
  // unchanged; the inner one is empty when there is no such draft. Only after both tests may
  // `**loaded` be used.
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  if (!*loaded) return std::unexpected(draft_not_found());
  auto bytes = draft_to_docx(draft_outline(**loaded), (*loaded)->draft.title);
  // Replaces the packing error with a drafting error but keeps libzip's message text.
  if (!bytes) return std::unexpected(docx_build_failed(bytes.error().message()));
  return bytes;
}

}  // namespace pelr::drafting
