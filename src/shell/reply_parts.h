#pragma once

// A listing of megabytes crosses to the page in parts. The page's engine
// copies an answer several times on its way (into a script string, into the
// message, out of it again), each copy into freshly mapped memory; and the
// page then parses it in one go, holding its frame for as long. Cut into runs
// of elements of about a megabyte, the copies reuse small blocks, each part is
// parsed between frames, and a screen can show the first rows while the rest
// is still on its way.
//
//   std::vector<std::string> parts = ok_reply_parts(value_json, kReplyPartSizes);
//   if (parts.size() > 1) { /* parted_envelope(id, parts.size()), then each part */ }
//
// listing_parts(value_json, part_bytes, narrow): `value_json` is one JSON
// value. The result is its elements when it is an array, in order, in runs:
// each run is a JSON array text of whole elements, the first at least
// `sizes.first` bytes long and the others `sizes.rest`, except the last, and the runs' elements
// together are the value's, each written as append_narrowed writes it when `narrow` is set
// (narrow_json.h). A value that is no array, or an empty one, gives none. Elements are never cut,
// so one element longer than a part's size makes a part of its own. The text is not parsed beyond
// finding where each element ends: it must be valid JSON (ok_reply_parts in reply_text.h checks it
// first).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelr::shell {

// How a listing is cut: a small first part, so its first rows show at once,
// then larger ones, so the whole crosses in few calls.
struct PartSizes {
  std::size_t first;
  std::size_t rest;
};

// Replies from this size on cross in parts of kReplyPartSizes.
inline constexpr std::size_t kPartedReplyBytes = std::size_t{1} << 20;
inline constexpr PartSizes kReplyPartSizes{std::size_t{256} << 10, std::size_t{2} << 20};

std::vector<std::string> listing_parts(std::string_view value_json, PartSizes sizes, bool narrow);

// The answer that stands for a parted one: {"ok":true,"parts":"<id>","count":N}.
// The bridge script gathers the N parts delivered under `id` and resolves the
// call with the whole array.
std::string parted_envelope(std::string_view id, std::size_t count);

}  // namespace pelr::shell
