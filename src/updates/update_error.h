#pragma once

namespace pelr::updates {

// Failures of the update check and of installing a release. The message of
// each is the text the user sees.
enum class UpdateError {
  kNoTarget,         // "no updates are published for {}"
  kNoEndpoint,       // "this build has no update endpoint configured"
  kUnreachable,      // "could not reach the update server: {}"
  kNoRelease,        // "the update server has no release listed yet"
  kStatus,           // "the update server answered {}"
  kUnreadable,       // "the update server's answer was not readable: {}"
  kInsecureAddress,  // an update or download address that is not https
  kNotNewer,         // the release is not newer than the running version
  kDownload,         // the download failed or was cut short
  kSignature,        // the signature is missing, malformed or does not verify
  kInstall,          // the new executable could not be put in place
  kBusy,             // another installation is running
};

}  // namespace pelr::updates
