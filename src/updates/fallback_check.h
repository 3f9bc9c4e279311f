#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "updates/update_config.h"

namespace pelr::updates {

// A newer release found by the plain check: where to download it, never
// signature-checked. `version` has every leading "v" removed.
struct FallbackUpdate {
  std::string version;
  std::string download_url;
  std::optional<std::string> notes;
};

// {"version","downloadUrl","notes" (null when none),"signatureUnavailable":true}
std::string fallback_update_json(const std::optional<FallbackUpdate>& update);

// Reads the release manifest (fetch_release_manifest) and returns the newer
// release for config.target, or none when the answer lists no usable newer
// release: no text "version", a version that does not parse or is not
// strictly newer than config.running_version, or no https "url" without user
// information under "platforms"/target. Fails only as fetch_release_manifest
// does. Blocks.
Result<std::optional<FallbackUpdate>> check_update_fallback(const UpdateConfig& config);

}  // namespace pelr::updates
