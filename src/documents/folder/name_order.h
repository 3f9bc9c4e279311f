#pragma once

// The order in which a folder's files are shown and attached: by name, with
// letter case ignored, and byte order between names that differ only in
// case ("a.pdf", "B.pdf", "C.pdf", "c.pdf"). The system lists a directory in
// whatever order its own structure keeps (a hash order on most Linux file
// systems), which would shuffle the lawyer's list and, through Attach all,
// the documents; this is the order a case-insensitive file system keeps.
//
// Ignoring case means comparing each character's simple upper-case mapping
// (Unicode's one-to-one mapping, without language tailoring), in code point
// order: "é" sorts with "É" and after every ASCII letter, "ß" stays one
// character. Names are compared as stored, never normalised, and UTF-8
// names are expected (the listing skips the rest).
//
// Pure; any thread. One key is built per name, so sorting a folder costs
// one pass over the names plus the comparisons.

#include <string>
#include <string_view>
#include <vector>

#include "documents/folder/file_entry.h"

namespace pelr::documents {

// The name with case removed: equal keys for names that differ only in case.
std::string name_order_key(std::string_view name);

// Puts `entries` in name order (above); each name is one entry, since a
// folder holds a name once.
void sort_in_name_order(std::vector<FileEntry>& entries);

}  // namespace pelr::documents
