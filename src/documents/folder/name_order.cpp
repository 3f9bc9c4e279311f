/*
 * Sorts entries by a case-folded key built once per name. The keys are sorted with the positions
 * of their entries, and the entries are moved into place afterwards.
 */
#include "documents/folder/name_order.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/unicode.h"

namespace pelr::documents {

std::string name_order_key(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const unsigned char byte = static_cast<unsigned char>(name[pos]);
    // ASCII letters are folded to upper case without decoding, which puts "_" (0x5F) after every
    // letter: "aab" comes before "a_b".
    if (byte < 0x80) {
      key.push_back(byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - ('a' - 'A'))
                                               : static_cast<char>(byte));
      ++pos;
      continue;
    }
    const base::DecodedChar decoded = base::decode_utf8_at(name, pos);
    base::append_utf8(key, base::simple_upper_case(decoded.value));
    pos += decoded.size;
  }
  return key;
}

void sort_in_name_order(std::vector<FileEntry>& entries) {
  // UTF-8 bytes compare in code point order, so the keys compare as text.
  std::vector<std::pair<std::string, std::size_t>> keyed;
  keyed.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    keyed.emplace_back(name_order_key(entries[i].name), i);
  }
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (int order = a.first.compare(b.first); order != 0) return order < 0;
    // Equal keys fall back to the stored bytes, so "C.pdf" precedes "c.pdf". This reads `entries`
    // by index, so nothing may be moved out of it until the sort is done.
    return entries[a.second].name < entries[b.second].name;
  });
  std::vector<FileEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& [key, index] : keyed) sorted.push_back(std::move(entries[index]));
  entries = std::move(sorted);
}

}  // namespace pelr::documents
