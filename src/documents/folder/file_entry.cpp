/*
 * Derives a file's kind from its name alone, never from its contents, and defines how kinds and
 * entries appear in JSON.
 */
#include "documents/folder/file_entry.h"

namespace pelr::documents {

namespace {

// Only `text` is folded, so `lower` must already be lower case. Bytes outside A to Z compare
// unchanged, whatever the locale.
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

FileKind file_kind_of_name(std::string_view name) {
  // The last full stop decides: "a.pdf.txt" is other, and "a.b.PDF" is a PDF. For "draft." the
  // substr below starts at the very end, which is allowed and gives an empty extension.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return FileKind::kOther;
  const std::string_view extension = name.substr(dot + 1);
  if (equals_ascii_lower(extension, "pdf")) return FileKind::kPdf;
  if (equals_ascii_lower(extension, "docx")) return FileKind::kDocx;
  if (equals_ascii_lower(extension, "xlsx")) return FileKind::kXlsx;
  return FileKind::kOther;
}

}  // namespace pelr::documents

namespace pelr::json {

using pelr::documents::FileEntry;
using pelr::documents::FileKind;

const Enum<FileKind>& Codec<FileKind>::shape() {
  static const Enum<FileKind> e{{"pdf", FileKind::kPdf},
                                {"docx", FileKind::kDocx},
                                {"xlsx", FileKind::kXlsx},
                                {"other", FileKind::kOther}};
  return e;
}

const Record<FileEntry>& Codec<FileEntry>::shape() {
  // A member added to FileEntry must be listed here too to reach the JSON.
  static const Record<FileEntry> r{
      "FileEntry", field("name", &FileEntry::name), field("sizeBytes", &FileEntry::size_bytes),
      field("modifiedAt", &FileEntry::modified_at), field("kind", &FileEntry::kind)};
  return r;
}

}  // namespace pelr::json
