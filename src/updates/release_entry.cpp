/*
 * Picks the download for config.target out of a manifest, going from the version comparison to the
 * platform entry and ending with none at the first requirement that is not met.
 */
#include "updates/release_entry.h"

#include "providers/http/request_check.h"
#include "updates/release_manifest.h"
#include "updates/semantic_version.h"

namespace pelr::updates {

namespace {

// Optional fields of another type are dropped and do not rule out the release.
std::optional<std::string> text_of(const json::Value& value) {
  if (const std::string* text = value.as_string()) return *text;
  return std::nullopt;
}

}  // namespace

std::optional<ReleaseEntry> newer_release_entry(const json::Value& manifest,
                                                const UpdateConfig& config) {
  const std::string* version_text = manifest.get("version").as_string();
  if (version_text == nullptr) return std::nullopt;
  const std::string_view released_text = strip_version_prefix(*version_text);
  const auto released = parse_semantic_version(released_text);
  const auto running = parse_semantic_version(strip_version_prefix(config.running_version));
  // Equal versions stop here too: "v1.2.0" against a running "1.2.0" compares as 0. A running
  // version that does not parse also gives none.
  if (!released || !running || compare_versions(*released, *running) <= 0) return std::nullopt;

  const json::Value& entry = manifest.get("platforms").get(config.target);
  const std::string* url = entry.get("url").as_string();
  // Download addresses must be https and carry no credentials: any other is
  // not offered at all.
  if (url == nullptr || !is_https_address(*url) || providers::http::has_user_information(*url)) {
    return std::nullopt;
  }
  // The texts are copied because the pointers and views above refer to the manifest, which the
  // entry may outlive.
  return ReleaseEntry{
      .version = std::string(released_text),
      .url = *url,
      .notes = text_of(manifest.get("notes")),
      .date = text_of(manifest.get("pub_date")),
      .signature = text_of(entry.get("signature")),
  };
}

}  // namespace pelr::updates
