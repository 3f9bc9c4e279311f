#include "host/log_redaction.h"

#include <optional>

#include "base/unicode.h"

namespace pelr::host {

namespace {

constexpr std::string_view kPathMark = "<path>";

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// Characters no file-path part may hold: [^:*?"<>|\n].
bool ends_path(char c) {
  return std::string_view(":*?\"<>|\n").find(c) != std::string_view::npos;
}

// Advances `pos` over characters for which `stop` is false; `stop` sees each
// character's value. The text is valid UTF-8.
template <class Stop>
std::size_t scan_until(std::string_view text, std::size_t pos, Stop stop) {
  while (pos < text.size()) {
    const base::DecodedChar c = base::decode_utf8_at(text, pos);
    if (stop(c.value)) break;
    pos += c.size;
  }
  return pos;
}

struct Match {
  std::size_t end;
  std::string replacement;
};

// (?P<url>https?://[^\s/]+)(?P<urlpath>/[^\s"<>|]*)?
std::optional<Match> match_url(std::string_view text, std::size_t start) {
  std::string_view rest = text.substr(start);
  std::size_t scheme = 0;
  if (rest.starts_with("https://")) {
    scheme = 8;
  } else if (rest.starts_with("http://")) {
    scheme = 7;
  } else {
    return std::nullopt;
  }
  const std::size_t host_start = start + scheme;
  const std::size_t host_end =
      scan_until(text, host_start, [](char32_t c) { return c == U'/' || base::is_white_space(c); });
  if (host_end == host_start) return std::nullopt;
  // A user name and password before the host are secrets: they go, whatever
  // else of the address stays.
  std::string replacement(text.substr(start, scheme));
  std::string_view host = text.substr(host_start, host_end - host_start);
  const std::size_t authority_end = host.find_first_of("?#");
  const std::size_t at = host.substr(0, authority_end).rfind('@');
  replacement += at == std::string_view::npos ? host : host.substr(at + 1);
  if (host_end == text.size() || text[host_end] != '/') {
    return Match{host_end, std::move(replacement)};
  }
  const std::size_t path_end = scan_until(text, host_end + 1, [](char32_t c) {
    return c == U'"' || c == U'<' || c == U'>' || c == U'|' || base::is_white_space(c);
  });
  replacement += '/';
  replacement += kPathMark;
  return Match{path_end, std::move(replacement)};
}

// (?P<fs>(?:[A-Za-z]:[\\/]|/)[^:*?"<>|\n]*[\\/][^\s:*?"<>|\n]*)
std::optional<Match> match_file_path(std::string_view text, std::size_t start) {
  std::size_t root_end = 0;
  if (start + 2 < text.size() && is_ascii_letter(text[start]) && text[start + 1] == ':' &&
      is_separator(text[start + 2])) {
    root_end = start + 3;
  } else if (text[start] == '/') {
    root_end = start + 1;
  } else {
    return std::nullopt;
  }
  // The middle part takes as much as it can, then gives back characters until
  // a separator follows it: it ends at the last separator of its run. The
  // characters that matter are all ASCII, so bytes can be scanned.
  std::size_t last_separator = std::string_view::npos;
  for (std::size_t pos = root_end; pos < text.size() && !ends_path(text[pos]); ++pos) {
    if (is_separator(text[pos])) last_separator = pos;
  }
  if (last_separator == std::string_view::npos) return std::nullopt;
  const std::size_t end = scan_until(text, last_separator + 1, [](char32_t c) {
    return (c < 0x80 && ends_path(static_cast<char>(c))) || base::is_white_space(c);
  });
  std::string replacement(kPathMark);
  replacement += '/';
  replacement += text.substr(last_separator + 1, end - last_separator - 1);
  return Match{end, std::move(replacement)};
}

}  // namespace

std::string redact_log_text(std::string_view input) {
  const std::string text = base::to_valid_utf8_lossy(input);
  std::string out;
  bool matched = false;
  std::size_t copied = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::optional<Match> match = match_url(text, pos);
    if (!match) match = match_file_path(text, pos);
    if (!match) {
      pos += base::decode_utf8_at(text, pos).size;
      continue;
    }
    if (!matched) out.reserve(text.size());
    matched = true;
    out.append(text, copied, pos - copied);
    out += match->replacement;
    pos = copied = match->end;
  }
  if (!matched) return text;
  out.append(text, copied, std::string::npos);
  return out;
}

}  // namespace pelr::host
