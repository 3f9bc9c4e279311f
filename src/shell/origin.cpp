/*
 * Parses URIs with GLib and compares scheme, host and port. is_app_uri parses once to rule out a
 * user part, which Origin does not carry, and again through origin_of.
 */
#include "shell/origin.h"

#include <glib.h>

#include <memory>

#include "shell/manifest.h"

namespace pelr::shell {

namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parse(std::string_view text) {
  // A C string ends at the first NUL, so GLib would judge a shorter text than the caller holds.
  if (text.find('\0') != std::string_view::npos) return nullptr;
  const std::string copy(text);
  return UriPtr(g_uri_parse(copy.c_str(), G_URI_FLAGS_NONE, nullptr));
}

std::string lower(const char* text) {
  std::unique_ptr<char, decltype(&g_free)> folded(g_ascii_strdown(text, -1), &g_free);
  return folded.get();
}

}  // namespace

std::optional<Origin> origin_of(std::string_view uri) {
  UriPtr parsed = parse(uri);
  if (!parsed) return std::nullopt;
  const char* host = g_uri_get_host(parsed.get());
  if (host == nullptr || *host == '\0') return std::nullopt;
  return Origin{lower(g_uri_get_scheme(parsed.get())), lower(host), g_uri_get_port(parsed.get())};
}

bool is_app_uri(std::string_view uri) {
  UriPtr parsed = parse(uri);
  if (!parsed || g_uri_get_userinfo(parsed.get()) != nullptr) return false;
  auto origin = origin_of(uri);
  return origin && *origin == Origin{std::string(kScheme), std::string(kHost), -1};
}

}  // namespace pelr::shell
