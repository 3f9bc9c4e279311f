#include "shell/reply_parts.h"

#include <cstring>

#include "base/present_copy.h"
#include "shell/narrow_json.h"

namespace pelr::shell {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The offset of the quote that closes the string whose text starts at `at`,
// or none. Extractions are long strings with few escapes: the closing quote
// is found with memchr, and only a backslash before it needs a closer look.
std::optional<std::size_t> string_end(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const char* from = text.data() + at;
    const std::size_t left = text.size() - at;
    const auto* quote = static_cast<const char*>(std::memchr(from, '"', left));
    if (quote == nullptr) return std::nullopt;
    const auto* escape =
        static_cast<const char*>(std::memchr(from, '\\', static_cast<std::size_t>(quote - from)));
    if (escape == nullptr) return static_cast<std::size_t>(quote - text.data());
    at = static_cast<std::size_t>(escape - text.data()) + 2;
  }
  return std::nullopt;
}

}  // namespace

ListingCutter::ListingCutter(std::string_view value_json, PartSizes sizes, bool narrow)
    : value_(trimmed(value_json)), sizes_(sizes), narrow_(narrow) {
  listing_ = value_.size() >= 2 && value_.front() == '[' && value_.back() == ']' &&
             !trimmed(value_.substr(1, value_.size() - 2)).empty();
  if (listing_) {
    // From here on value_ is the array's inside.
    value_ = value_.substr(1, value_.size() - 2);
  }
}

std::optional<std::size_t> ListingCutter::element_end() const {
  int depth = 0;
  for (std::size_t at = at_; at < value_.size(); ++at) {
    const char c = value_[at];
    if (c == '"') {
      const std::optional<std::size_t> closed = string_end(value_, at + 1);
      if (!closed) return std::nullopt;
      at = *closed;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth < 0) return std::nullopt;
    } else if (c == ',' && depth == 0) {
      return at;
    }
  }
  if (depth != 0) return std::nullopt;
  return value_.size();
}

std::optional<std::string> ListingCutter::next() {
  if (!listing_ || failed_ || done()) return std::nullopt;
  const std::size_t part_bytes = given_ == 0 ? sizes_.first : sizes_.rest;
  std::string part;
  part.reserve(part_bytes + part_bytes / 8);
  base::make_present(part.data(), part.capacity());
  part += '[';
  do {
    const std::optional<std::size_t> end = element_end();
    const std::string_view item =
        end ? trimmed(value_.substr(at_, *end - at_)) : std::string_view();
    if (item.empty()) {
      // An empty element, or brackets or a string left open.
      failed_ = true;
      return std::nullopt;
    }
    if (part.size() > 1) part += ',';
    if (narrow_) {
      append_narrowed(part, item);
    } else {
      part += item;
    }
    at_ = *end == value_.size() ? *end : *end + 1;
    // A comma with nothing after it leaves an empty last element.
    if (*end != value_.size() && at_ == value_.size()) {
      failed_ = true;
      return std::nullopt;
    }
  } while (!done() && part.size() < part_bytes);
  part += ']';
  ++given_;
  return part;
}

std::vector<std::string> listing_parts(std::string_view value_json, PartSizes sizes, bool narrow) {
  ListingCutter cutter(value_json, sizes, narrow);
  std::vector<std::string> parts;
  while (std::optional<std::string> part = cutter.next()) parts.push_back(std::move(*part));
  if (cutter.failed()) return {};
  return parts;
}

}  // namespace pelr::shell
