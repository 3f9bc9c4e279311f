#pragma once

// `FileEntry`: one regular file at the top of a matter's trusted folder, as
// the folder listing reports it, with its `FileKind` taken from its name.
//
// JSON: {"name", "sizeBytes", "modifiedAt", "kind"} in that order; the kind is
// "pdf", "docx", "xlsx" or "other"; the time is RFC 3339 in UTC ("Z").
// Plain values; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/enum.h"
#include "base/json/record.h"
#include "base/utc_time.h"

namespace pelr::documents {

enum class FileKind : std::uint8_t { kPdf, kDocx, kXlsx, kOther };

// The kind a file name announces: the text after the last full stop, compared
// in ASCII lower case with "pdf", "docx" and "xlsx". A name without a full
// stop, or whose only one leads it (".pdf"), has no extension; "draft." has an
// empty one; both are other.
FileKind file_kind_of_name(std::string_view name);

struct FileEntry {
  std::string name;  // one path component, valid UTF-8
  std::uint64_t size_bytes = 0;
  UtcTime modified_at;
  FileKind kind = FileKind::kOther;
  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

}  // namespace pelr::documents

template <>
struct pelr::json::Codec<pelr::documents::FileKind> {
  static const Enum<pelr::documents::FileKind>& shape();
};

template <>
struct pelr::json::Codec<pelr::documents::FileEntry> {
  static const Record<pelr::documents::FileEntry>& shape();
};
