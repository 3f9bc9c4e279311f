/*
 * Reduces a newer manifest entry to the fields the page needs and writes them as JSON.
 */
#include "updates/fallback_check.h"

#include "base/json/writer.h"
#include "updates/release_entry.h"
#include "updates/release_manifest.h"

namespace pelr::updates {

std::string fallback_update_json(const std::optional<FallbackUpdate>& update) {
  if (!update) return "null";
  // signatureUnavailable is constant because FallbackUpdate has no place for a signature: the
  // check below drops the entry's signature and date.
  return json::write(json::Value(json::Object{
      {"version", update->version},
      {"downloadUrl", update->download_url},
      {"notes", update->notes ? json::Value(*update->notes) : json::Value()},
      {"signatureUnavailable", true},
  }));
}

Result<std::optional<FallbackUpdate>> check_update_fallback(const UpdateConfig& config) {
  auto manifest = fetch_release_manifest(config);
  if (!manifest) return fail(std::move(manifest.error()));
  auto entry = newer_release_entry(*manifest, config);
  // Finding nothing newer is a success with an empty value, which becomes the text null above.
  if (!entry) return std::nullopt;
  return FallbackUpdate{std::move(entry->version), std::move(entry->url), std::move(entry->notes)};
}

}  // namespace pelr::updates
