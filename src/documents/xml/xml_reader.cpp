/*
 * Reads XML as a stream of events, one for each call of next(): start tags, end tags, text and
 * references. Processing instructions, comments, CDATA sections and declarations are passed over
 * without an event. The position moves forward only once a construct has been read whole, so after
 * a failure the next call meets the same error again. The stack of open names ties the tags
 * together: a start tag pushes its name, and an end tag must match the top and pops it.
 */
#include "documents/xml/xml_reader.h"

#include <fmt/format.h>

#include <optional>

namespace pelr::documents::xml {

namespace {

constexpr std::string_view kXmlWhiteSpace = " \t\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_space(char c) {
  return kXmlWhiteSpace.find(c) != std::string_view::npos;
}

// A name ends at white space, '/' or '>'; these bytes never belong to one.
bool is_name_byte(char c) {
  return !is_space(c) && std::string_view("/><&\"'=").find(c) == std::string_view::npos;
}

// The offset counts bytes from the start of the input, a byte order mark included, and callers
// pass the place where the faulty construct begins.
Error malformed(std::string_view what, std::size_t at) {
  return Error(XmlErrorKind::kMalformed, fmt::format("{} at byte {}", what, at));
}

}  // namespace

XmlReader::XmlReader(std::string_view bytes) : bytes_(bytes) {
  if (bytes_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

Result<XmlEvent> XmlReader::next() {
  // The second half of a self-closing tag: `<a/>` gives a start event, then this end event on the
  // next call. It comes before any reading because the position is already past the tag.
  if (end_pending_) {
    end_pending_ = false;
    XmlEvent event{XmlEventKind::kEnd, open_.back()};
    open_.pop_back();
    return event;
  }
  while (pos_ < bytes_.size()) {
    char c = bytes_[pos_];
    if (c == '&') return read_reference();
    if (c != '<') {
      // Text ends at a tag or a reference, so "a&amp;b" arrives as three events: text "a",
      // reference "amp", text "b". A caller that wants the whole text has to join them.
      std::size_t end = bytes_.find_first_of("<&", pos_);
      if (end == std::string_view::npos) end = bytes_.size();
      XmlEvent event{XmlEventKind::kText};
      event.text = bytes_.substr(pos_, end - pos_);
      pos_ = end;
      return event;
    }
    auto event = read_markup();
    if (!event) return fail(event.error());
    // An empty result means that something was passed over, so the loop goes on to what follows
    // it.
    if (*event) return **event;
  }
  // At the end of the input this and every later call give a default event.
  return XmlEvent{};
}

Result<std::optional<XmlEvent>> XmlReader::read_markup() {
  std::string_view rest = bytes_.substr(pos_);
  Result<bool> skipped = false;
  // The order matters: comments and CDATA sections also begin with "<!", so they must be tested
  // before the general declaration.
  if (rest.starts_with("<?")) {
    skipped = skip_to("<?", "?>", "unterminated processing instruction");
  } else if (rest.starts_with("<!--")) {
    skipped = skip_to("<!--", "-->", "unterminated comment");
  } else if (rest.starts_with("<![CDATA[")) {
    skipped = skip_to("<![CDATA[", "]]>", "unterminated CDATA section");
  } else if (rest.starts_with("<!")) {
    skipped = skip_declaration();
  } else if (rest.starts_with("</")) {
    return read_end_tag();
  } else {
    return read_start_tag();
  }
  if (!skipped) return fail(skipped.error());
  return std::nullopt;
}

Result<bool> XmlReader::skip_to(std::string_view opener, std::string_view terminator,
                                std::string_view what) {
  // The search starts behind the opener, so that the dashes of "<!-->" cannot serve as the
  // comment's end too.
  std::size_t end = bytes_.find(terminator, pos_ + opener.size());
  if (end == std::string_view::npos) return fail(malformed(what, pos_));
  pos_ = end + terminator.size();
  return true;
}

// A document type declaration with its internal subset: '>' ends it only
// outside quotes and outside the '[' ... ']' subset.
Result<bool> XmlReader::skip_declaration() {
  // In `<!DOCTYPE a [<!ENTITY b "]>">]>` the quotes hide the first "]>", the entity's own '>' is
  // met at depth 1, and only the last '>' ends the declaration.
  int depth = 0;
  char quote = 0;
  for (std::size_t at = pos_ + 2; at < bytes_.size(); ++at) {
    char c = bytes_[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      // A stray ']' must not take the depth below 0, or no later '>' would be seen as the end.
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      pos_ = at + 1;
      return true;
    }
  }
  return fail(malformed("unterminated declaration", pos_));
}

Result<XmlEvent> XmlReader::read_end_tag() {
  std::size_t start = pos_;
  std::size_t at = pos_ + 2;
  while (at < bytes_.size() && is_name_byte(bytes_[at])) ++at;
  // White space may follow the name but not precede it: `</a >` is accepted, `</ a>` has an empty
  // name and fails.
  std::string_view name = bytes_.substr(pos_ + 2, at - pos_ - 2);
  while (at < bytes_.size() && is_space(bytes_[at])) ++at;
  if (name.empty() || at >= bytes_.size() || bytes_[at] != '>') {
    return fail(malformed("malformed end tag", start));
  }
  if (open_.empty()) {
    return fail(malformed(fmt::format("end tag </{}> without a start tag", name), start));
  }
  // Names are compared as written, prefix included.
  if (open_.back() != name) {
    return fail(malformed(
        fmt::format("mismatched end tag: expected </{}>, found </{}>", open_.back(), name), start));
  }
  open_.pop_back();
  pos_ = at + 1;
  return XmlEvent{XmlEventKind::kEnd, name};
}

Result<XmlEvent> XmlReader::read_start_tag() {
  std::size_t start = pos_;
  std::size_t at = pos_ + 1;
  while (at < bytes_.size() && is_name_byte(bytes_[at])) ++at;
  std::string_view name = bytes_.substr(pos_ + 1, at - pos_ - 1);
  if (name.empty()) return fail(malformed("malformed start tag", start));
  std::size_t attributes_start = at;
  char quote = 0;
  for (; at < bytes_.size(); ++at) {
    char c = bytes_[at];
    // Inside quotes neither '<' nor '>' has a meaning, so `<a b="x>y">` is read as one tag.
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '<') {
      return fail(malformed("unterminated start tag", start));
    } else if (c == '>') {
      break;
    }
  }
  if (at >= bytes_.size()) return fail(malformed("unterminated start tag", start));
  // For `<a/>` the name stops at the '/', which is then the only byte before '>'; it is left out,
  // and the attributes are empty. Requiring a byte after the name keeps the end of the attributes
  // from falling before their start.
  bool self_closing = at > attributes_start && bytes_[at - 1] == '/';
  std::size_t attributes_end = self_closing ? at - 1 : at;
  pos_ = at + 1;
  // A self-closing element is pushed as well, because next() takes the name of its end event from
  // the stack.
  open_.push_back(name);
  end_pending_ = self_closing;
  XmlEvent event{XmlEventKind::kStart, name};
  event.attributes = bytes_.substr(attributes_start, attributes_end - attributes_start);
  return event;
}

Result<XmlEvent> XmlReader::read_reference() {
  // Stopping at '<' and '&' too keeps a bare '&' from running on to a ';' beyond the next tag or
  // reference. The name itself is not checked here.
  std::size_t end = bytes_.find_first_of(";<&", pos_ + 1);
  if (end == std::string_view::npos || bytes_[end] != ';') {
    return fail(malformed("unterminated reference", pos_));
  }
  XmlEvent event{XmlEventKind::kReference, bytes_.substr(pos_ + 1, end - pos_ - 1)};
  pos_ = end + 1;
  return event;
}

std::string_view local_name(std::string_view qualified) {
  // Only the first colon splits: "a:b:c" gives "b:c", and a name without a colon is returned
  // whole.
  std::size_t colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace pelr::documents::xml
