#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "base/result.h"
#include "updates/release_entry.h"
#include "updates/update_config.h"

namespace pelr::updates {

// A newer release that carries a signature, as the signed updater offers it.
struct SignedRelease {
  ReleaseEntry entry;  // entry.signature is set
};

// Reads the release manifest and returns the newer release for config.target
// when its entry carries a "signature" text; none otherwise. The signature's
// trusted comment is checked now, and must name the version the manifest
// claims ("version:<v>", written by tools/update-release): a manifest whose
// version was edited fails with kSignature. The file's signature is checked
// when the release is installed. Fails as fetch_release_manifest does (`stop`
// ends the request as there), or with kSignature. Blocks.
Result<std::optional<SignedRelease>> find_signed_update(const UpdateConfig& config,
                                                        std::stop_token stop = {});

// How far a download has come: called once with the announced length (absent
// when the server gives none), then with each chunk's size. Once `stop` is
// requested the download ends at once with kDownload, whether bytes are
// arriving or not.
struct DownloadProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> progress;
  std::stop_token stop = {};
};

// Downloads `release` (https only, never with a user name or password in the
// address, no redirects, at most 512 MiB, refused when shorter than
// announced), checks its signature against config.public_key,
// and only then replaces the executable at `installed`: the new one is written
// beside it, flushed to disk and renamed over it, so the old one stays whole
// until the rename. The release must still be strictly newer than
// config.running_version, and its signature must name that version, before
// anything is downloaded. Every refusal leaves the disk as it was. Fails with
// kInsecureAddress, kNotNewer, kStatus, kDownload, kSignature or kInstall
// (naming the folder when it is not writable). Blocks.
Result<void> install_signed_update(const SignedRelease& release, const UpdateConfig& config,
                                   const std::filesystem::path& installed,
                                   const DownloadProgress& progress);

}  // namespace pelr::updates
