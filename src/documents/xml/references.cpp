/*
 * Resolves character references and looks up attributes in the raw text of a start tag. The lookup
 * walks the attributes from left to right, cutting each one off the front of its view, and
 * unescapes a value only when the name matches. Broken syntax ends the walk with no value, while a
 * matching attribute with an unusable value is merely passed over.
 */
#include "documents/xml/references.h"

#include <charconv>
#include <cstdint>

#include "base/unicode.h"
#include "documents/xml/xml_reader.h"

namespace pelr::documents::xml {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n";

std::optional<char32_t> character_reference(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t code = 0;
  // Parsing into an unsigned type rejects a sign, and a number too large for 32 bits comes back as
  // an error. Requiring the parse to reach the end rejects "12a", which would otherwise pass as
  // 12.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(code);
}

// Resolves every reference of a raw attribute value; nothing when one of them
// stands for nothing or is unterminated.
std::optional<std::string> unescape(std::string_view raw) {
  std::string out;
  while (!raw.empty()) {
    std::size_t amp = raw.find('&');
    // Without an '&' the position is npos, so this appends the whole remainder.
    out.append(raw.substr(0, amp));
    if (amp == std::string_view::npos) break;
    std::size_t semicolon = raw.find(';', amp);
    if (semicolon == std::string_view::npos) return std::nullopt;
    auto c = resolve_reference(raw.substr(amp + 1, semicolon - amp - 1));
    if (!c) return std::nullopt;
    // The character goes straight to the output and is not scanned again, so "&amp;lt;" gives the
    // text "&lt;".
    base::append_utf8(out, *c);
    raw.remove_prefix(semicolon + 1);
  }
  return out;
}

}  // namespace

std::optional<char32_t> resolve_reference(std::string_view name) {
  // This test must come before the one for "#". An upper-case "#X41" falls through to the decimal
  // case, where 'X' is no digit, and stands for nothing.
  if (name.starts_with("#x")) return character_reference(name.substr(2), 16);
  if (name.starts_with("#")) return character_reference(name.substr(1), 10);
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  return std::nullopt;
}

std::optional<std::string> attribute_value(std::string_view attributes, std::string_view local) {
  auto skip_space = [&] {
    std::size_t at = attributes.find_first_not_of(kWhiteSpace);
    attributes.remove_prefix(at == std::string_view::npos ? attributes.size() : at);
  };
  while (true) {
    skip_space();
    std::size_t name_end = attributes.find_first_of(" \t\r\n=");
    // Stops at the end of the text, at an '=' with no name before it, and at a last name with no
    // '=' or space after it.
    if (attributes.empty() || name_end == 0 || name_end == std::string_view::npos) break;
    std::string_view name = attributes.substr(0, name_end);
    attributes.remove_prefix(name_end);
    skip_space();
    if (!attributes.starts_with('=')) break;
    attributes.remove_prefix(1);
    skip_space();
    if (attributes.empty() || (attributes[0] != '"' && attributes[0] != '\'')) break;
    // Only the quote that opened the value closes it, so the other kind may stand inside.
    std::size_t close = attributes.find(attributes[0], 1);
    if (close == std::string_view::npos) break;
    std::string_view raw = attributes.substr(1, close - 1);
    // The attribute is cut off before it is judged, so that passing over it below still moves the
    // walk forward.
    attributes.remove_prefix(close + 1);
    // The prefix is ignored: `a:id` matches the local name `id`.
    if (local_name(name) != local || !base::is_valid_utf8(raw)) continue;
    if (auto value = unescape(raw)) return value;
  }
  return std::nullopt;
}

}  // namespace pelr::documents::xml
