#pragma once

#include <optional>
#include <string>

#include "base/json/value.h"
#include "updates/update_config.h"

namespace pelr::updates {

// This build's entry of a release manifest, when the release is newer.
struct ReleaseEntry {
  std::string version;  // without leading "v"
  std::string url;      // an https address
  std::optional<std::string> notes;
  std::optional<std::string> date;       // "pub_date", when text
  std::optional<std::string> signature;  // the entry's "signature", when text
};

// The entry for config.target when `manifest` lists a release strictly newer
// than config.running_version (both parsed as semantic versions after leading
// "v"s are dropped) with a text "url" that is https without a user name or
// password. None otherwise. Pure.
// Only platforms[target].url is read: a choice among installer kinds belongs
// to systems that ship several, and this one ships one program.
std::optional<ReleaseEntry> newer_release_entry(const json::Value& manifest,
                                                const UpdateConfig& config);

}  // namespace pelr::updates
