/*
 * Answers a page request from the embedded table: the path is trimmed and decoded into a name, the
 * name is tried under up to four keys, and the first hit is decompressed and given its headers.
 * Nothing is kept between calls, and failures come back as plain-text responses.
 */
#include "shell/asset_server.h"

#include <fmt/format.h>

#include <optional>

#include "base/log.h"
#include "shell/content_security_policy.h"
#include "shell/manifest.h"
#include "shell/mime.h"

namespace pelr::shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The request path as the table names it, without its leading "/": one
// leading and one trailing "/" dropped, percent-decoded, the empty path
// meaning the entry document.
std::string request_name(std::string_view path) {
  // Trimming comes before decoding, so a slash written as "%2F" is kept: "/docs/" gives "docs",
  // but "/docs%2F" gives "docs/".
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) decoded = "index.html";
  return decoded;
}

// Below the default filter; names each miss and the next try.
void log_fallback(const std::string& missing, std::string_view next) {
  if (!base::log_enabled(base::LogLevel::kDebug, base::kLogTargetAppShell)) return;
  base::log_debug(base::kLogTargetAppShell,
                  fmt::format("Asset `{}` not found; fallback to {}", missing, next));
}

AssetResponse failure(int status, std::string_view text) {
  AssetResponse response;
  response.status = status;
  response.content_type = "text/plain";
  response.body = text;
  return response;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a final "%4" is copied as it is. Decoding is a
    // single pass: "%2541" gives "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

AssetResponse serve_asset(const AssetTable& table, std::string_view request_path) {
  const std::string name = request_name(request_path);
  const std::string tries[] = {name, name + ".html", name + "/index.html", "index.html"};
  std::string served;
  std::optional<std::string_view> compressed;
  // For "/settings/" the keys are "/settings", "/settings.html", "/settings/index.html" and
  // "/index.html". The first hit ends the loop and leaves its key in `served`.
  for (std::size_t i = 0; i < std::size(tries) && !compressed; ++i) {
    if (i > 0) log_fallback(name, tries[i]);
    served = "/" + tries[i];
    compressed = table.find(served);
  }
  if (!compressed) return failure(404, "not found");
  auto body = brotli_decompress(*compressed);
  // A damaged entry ends the request; the remaining keys are not tried.
  if (!body) return failure(500, "damaged embedded file");

  AssetResponse response;
  response.content_type = mime_type_for_path(served);
  if (served.ends_with(".html")) {
    response.headers.emplace_back("Content-Security-Policy",
                                  policy_for_document(table.script_hashes()));
  }
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kOrigin));
  response.body = std::move(*body);
  // Moved last, since the content type and the policy test above read it.
  response.served_path = std::move(served);
  return response;
}

}  // namespace pelr::shell
