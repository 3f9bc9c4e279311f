#pragma once

// Redaction of log text: what a log line may not carry to disk are the paths of
// the user's documents and the paths and queries behind web addresses.
//
// The rule is this regular expression, applied left to right without overlap,
// the address branch tried before the file branch at each position, each part
// as long as the whole still matches (a backtracking engine's leftmost-first
// semantics), `\s` being Unicode White_Space and the letters ASCII only:
//
//   (?P<url>https?://[^\s/]+)(?P<urlpath>/[^\s"<>|]*)?
//   |(?P<fs>(?:[A-Za-z]:[\\/]|/)[^:*?"<>|\n]*[\\/][^\s:*?"<>|\n]*)
//
// Replacements: an address with a path keeps its scheme and host (with any
// port or query before its first "/") and the path becomes "/<path>"; an
// address without a path stays; either way a user part ("user:password@")
// before the host is removed, since it holds a secret. A file path becomes
// "<path>/" followed by what comes after its last separator. So
//
//   https://host/a?b#c          -> https://host/<path>
//   https://u:pw@host:8/a       -> https://host:8/<path>
//   C:\Data\Matters\brief.docx  -> <path>/brief.docx
//   /var/log/app.log            -> <path>/app.log
//   a/b/c                       -> a<path>/c
//   /tmp, C:\x.pdf, \\srv\s\f   -> unchanged (fewer than two separators, or no root)
//
// The expression is matched by a hand-written scanner: it runs in linear time
// per match attempt and never recurses, so no line can exhaust the stack.
//
// Pure; any thread.

#include <string>
#include <string_view>

namespace pelr::host {

// The text with every match replaced. Bytes that are not UTF-8 become U+FFFD
// first. A text without a match comes back as it was (after that repair).
std::string redact_log_text(std::string_view text);

}  // namespace pelr::host
