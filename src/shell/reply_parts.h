#pragma once

// A listing of megabytes crosses to the page in parts. The page's engine
// copies an answer several times on its way (into a script string, into the
// message, out of it again), each copy into freshly mapped memory; and the
// page then parses it in one go, holding its frame for as long. Cut into runs
// of elements of about a megabyte, the copies stay small, each part is parsed
// between frames, and a screen can show its first rows while the rest is
// still on its way. The first part is small and goes before the rest is cut.
//
//   ListingCutter cutter(value_json, kReplyPartSizes, narrow);
//   while (std::optional<std::string> part = cutter.next()) { /* hand it on */ }
//   if (cutter.failed()) { /* the text was no listing after all */ }
//
// ListingCutter: `value_json` (which must outlive it) is one JSON value, valid
// text (ok_reply_cutter in reply_text.h checks it first). is_listing() tells
// whether it begins and ends as a non-empty array would; next() then gives its
// elements, in order, in runs: each run a JSON array text of whole elements,
// the first at least `sizes.first` bytes long and the others `sizes.rest`,
// except the last; each element written as append_narrowed writes it when
// `narrow` is set (narrow_json.h). Elements are never cut, so one element
// longer than a part's size makes a part of its own. After the last part,
// done() holds; failed() holds instead when the array turns out malformed (an
// empty element, brackets or a string left open), and next() then gives
// nothing more. The text is not parsed beyond finding where each element ends.
//
// listing_parts(value_json, sizes, narrow): every part at once; none when the
// value is no listing or a malformed one.

#include <cstddef>
#include <optional>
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
inline constexpr PartSizes kReplyPartSizes{std::size_t{256} << 10, std::size_t{1} << 20};

class ListingCutter {
 public:
  ListingCutter(std::string_view value_json, PartSizes sizes, bool narrow);

  bool is_listing() const { return listing_; }
  std::optional<std::string> next();
  bool done() const { return listing_ && !failed_ && at_ == value_.size(); }
  bool failed() const { return failed_; }

 private:
  // The end of the element starting at at_: the offset of the comma or the
  // closing bracket after it; none for a malformed array.
  std::optional<std::size_t> element_end() const;

  std::string_view value_;
  PartSizes sizes_;
  bool narrow_;
  bool listing_ = false;
  bool failed_ = false;
  std::size_t at_ = 0;  // the start of the next element; value_.size() once all are given
  std::size_t given_ = 0;
};

std::vector<std::string> listing_parts(std::string_view value_json, PartSizes sizes, bool narrow);

}  // namespace pelr::shell
