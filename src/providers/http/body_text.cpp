/*
 * Decodes a body in two steps: decode_body_text settles the encoding, from a byte-order mark or
 * else from charset_of, and decode_with lets ICU convert the bytes to UTF-16 and back out as
 * UTF-8.
 */
#include "providers/http/body_text.h"

#include <unicode/unistr.h>

#include "providers/http/ascii.h"

namespace pelr::providers::http {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Walks the parameters after the first ";", so the media type itself is never examined, and
// returns the first charset: text/html; Charset="ISO-8859-1" gives ISO-8859-1. An empty result
// means none was found.
std::string charset_of(std::optional<std::string_view> content_type) {
  if (!content_type) return {};
  std::string_view rest = *content_type;
  std::size_t semicolon = rest.find(';');
  while (semicolon != std::string_view::npos) {
    rest.remove_prefix(semicolon + 1);
    // The next ";" is found before the parameter is examined, so each "continue" below moves on,
    // and the loop ends after the last parameter.
    semicolon = rest.find(';');
    std::string_view parameter = rest.substr(0, semicolon);
    std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (!ascii_iequals(trim(parameter.substr(0, equals)), "charset")) continue;
    std::string_view value = trim(parameter.substr(equals + 1));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return {};
}

std::string decode_with(std::string_view bytes, const char* charset) {
  icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), charset);
  if (text.isBogus())
    text = icu::UnicodeString(bytes.data(), static_cast<int32_t>(bytes.size()), "UTF-8");
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string decode_body_text(std::string_view body, std::optional<std::string_view> content_type) {
  if (body.starts_with("\xEF\xBB\xBF")) return decode_with(body.substr(3), "UTF-8");
  // The byte order is named outright because the mark that would tell it has been cut off: FF FE
  // 41 00 is decoded from 41 00 and gives "A".
  if (body.starts_with("\xFF\xFE")) return decode_with(body.substr(2), "UTF-16LE");
  if (body.starts_with("\xFE\xFF")) return decode_with(body.substr(2), "UTF-16BE");
  std::string charset = charset_of(content_type);
  return decode_with(body, charset.empty() ? "UTF-8" : charset.c_str());
}

}  // namespace pelr::providers::http
