/*
 * Finds a newer signed release and installs it over the running program's file. Finding reads the
 * manifest, picks an entry and checks that its signature names the claimed version; the resulting
 * SignedRelease is what installing takes. Installing repeats the version checks, downloads the
 * file into memory, verifies the signature over those bytes and then replaces the executable. That
 * order matters: nothing is written to disk until both the signed version and the file's signature
 * have been accepted.
 */
#include "updates/signed_update.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>

#include "base/replace_file.h"
#include "providers/http/request_check.h"
#include "updates/minisign.h"
#include "updates/release_manifest.h"
#include "updates/semantic_version.h"
#include "updates/update_error.h"

namespace pelr::updates {

namespace {

namespace fs = std::filesystem;
namespace http = providers::http;

// 536870912 bytes. It bounds both the announced length and the bytes received, which are all held
// in memory.
constexpr std::uint64_t kDownloadLimit = 512ull << 20;

// Returns the whole body or an error, never a partial file. Unlike the manifest request, the send
// sets no end time for the whole transfer, so a slow but steady download may go on; the client's
// connect and silence limits and `progress.stop` still apply.
Result<std::string> download(const UpdateConfig& config, const std::string& url,
                             const DownloadProgress& progress) {
  auto client = make_update_client(config, progress.stop);
  auto response = client->send(http::HttpRequest{"GET", url, {}, std::nullopt});
  if (!response) {
    return fail(UpdateError::kDownload,
                fmt::format("could not download the update: {}", response.error().message()));
  }
  if (response->status() < 200 || response->status() > 299) {
    return fail(UpdateError::kStatus,
                fmt::format("the update server answered {}", response->status()));
  }
  // The announced length counts the bytes as sent; only an unencoded body
  // can be held to it.
  std::optional<std::uint64_t> announced;
  if (auto length = response->header("content-length");
      length && !response->header("content-encoding")) {
    std::uint64_t value = 0;
    // The whole header value must be a number. For something like "12, 12" parsing stops early,
    // and the length then counts as not announced instead of failing the download.
    auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), value);
    if (error == std::errc() && end == length->data() + length->size()) announced = value;
  }
  if (announced && *announced > kDownloadLimit) {
    return fail(UpdateError::kDownload, "could not download the update: it is larger than 512 MiB");
  }
  if (progress.started) progress.started(announced);
  std::string bytes;
  auto read = response->read_body([&](std::string_view chunk) -> Result<void> {
    // Tested before appending, so the buffer never grows past the limit. This also covers bodies
    // whose length was not announced or that arrive encoded, where the earlier check has nothing
    // to test.
    if (bytes.size() + chunk.size() > kDownloadLimit) {
      return fail(UpdateError::kDownload,
                  "could not download the update: it is larger than 512 MiB");
    }
    bytes.append(chunk);
    if (progress.progress) progress.progress(chunk.size());
    return {};
  });
  if (!read) {
    // The size refusal raised in the callback above is already worded for the user; wrapping it
    // again would repeat "could not download the update".
    if (read.error().in_area<UpdateError>()) return fail(std::move(read.error()));
    return fail(UpdateError::kDownload,
                fmt::format("could not download the update: {}", read.error().message()));
  }
  // With 1000 bytes announced and 900 received, the read may have ended without an error, yet the
  // file is incomplete.
  if (announced && bytes.size() != *announced) {
    return fail(UpdateError::kDownload,
                "could not download the update: the download was cut short");
  }
  return bytes;
}

// Writes `bytes` beside `installed`, flushes it, then renames it over, so a
// crash at any point leaves either the old or the new executable whole.
Result<void> replace_executable(const fs::path& installed, std::string_view bytes) {
  auto replaced = base::replace_file(installed, bytes, 0755, true);
  if (replaced) return {};
  const base::ReplaceFileFailure& failure = replaced.error();
  // A bare file name has an empty parent path; "." keeps the message from naming an empty folder.
  const fs::path folder = installed.parent_path().empty() ? fs::path(".") : installed.parent_path();
  switch (failure.step) {
    case base::ReplaceFileFailure::Step::kCreate:
      // These codes mean missing permission or a read-only file system, so the user is told which
      // folder is at fault instead of the plain system reason.
      if (failure.error == EACCES || failure.error == EPERM || failure.error == EROFS) {
        return fail(UpdateError::kInstall,
                    fmt::format("cannot install the update: the folder {} is not writable",
                                folder.string()));
      }
      return fail(UpdateError::kInstall, fmt::format("cannot install the update in {}: {}",
                                                     folder.string(), failure.reason()));
    case base::ReplaceFileFailure::Step::kWrite:
      return fail(UpdateError::kInstall,
                  fmt::format("could not write the update: {}", failure.reason()));
    // Listed one by one without a default, so a compiler that checks switches can point out a
    // newly added step. They share the general message below.
    case base::ReplaceFileFailure::Step::kPath:
    case base::ReplaceFileFailure::Step::kSpecialFile:
    case base::ReplaceFileFailure::Step::kRename:
      break;
  }
  return fail(UpdateError::kInstall,
              fmt::format("cannot install the update: {}", failure.reason()));
}

// Holds the manifest's claim to what the signature vouches for: the signed
// trusted comment must name the very version the entry claims, so that a
// manifest edited to call an old build new cannot get it installed.
Result<void> check_signed_version(const ReleaseEntry& entry, const UpdateConfig& config) {
  if (!entry.signature) return fail(UpdateError::kSignature, "the update carries no signature");
  auto comment = verify_trusted_comment(*entry.signature, config.public_key);
  if (!comment) return fail(std::move(comment.error()));
  const std::optional<std::string> vouched = signed_version(*comment);
  // A comment that names no version and one whose version does not parse both end up empty here
  // and are refused alike.
  const auto vouched_version =
      vouched ? parse_semantic_version(strip_version_prefix(*vouched)) : std::nullopt;
  if (!vouched_version) {
    return fail(UpdateError::kSignature,
                "the update's signature is not valid: it names no version");
  }
  const auto claimed = parse_semantic_version(strip_version_prefix(entry.version));
  // Parsed versions are compared, not texts, so "v1.2.0" matches "1.2.0". Build metadata counts: a
  // signature for 1.2.0 does not cover 1.2.0+1.
  if (!claimed || compare_versions(*vouched_version, *claimed) != 0) {
    // The precision cuts each version to 200 characters, so an overlong text from the manifest
    // cannot flood the message.
    return fail(UpdateError::kSignature,
                fmt::format("the update's signature is not valid: it was made for version {:.200}, "
                            "not {:.200}",
                            *vouched, entry.version));
  }
  return {};
}

}  // namespace

Result<std::optional<SignedRelease>> find_signed_update(const UpdateConfig& config,
                                                        std::stop_token stop) {
  auto manifest = fetch_release_manifest(config, std::move(stop));
  if (!manifest) return fail(std::move(manifest.error()));
  auto entry = newer_release_entry(*manifest, config);
  // A newer release without a signature is treated as no update, not as an error; a signature that
  // fails the check below is an error.
  if (!entry || !entry->signature) return std::nullopt;
  if (auto vouched = check_signed_version(*entry, config); !vouched) {
    return fail(std::move(vouched.error()));
  }
  return SignedRelease{std::move(*entry)};
}

Result<void> install_signed_update(const SignedRelease& release, const UpdateConfig& config,
                                   const fs::path& installed, const DownloadProgress& progress) {
  const ReleaseEntry& entry = release.entry;
  if (!is_https_address(entry.url)) {
    return fail(UpdateError::kInsecureAddress, "the update's download address must use https");
  }
  if (http::has_user_information(entry.url)) {
    return fail(UpdateError::kInsecureAddress,
                "the update's download address must not carry a user name or password");
  }
  const auto released = parse_semantic_version(entry.version);
  const auto running = parse_semantic_version(strip_version_prefix(config.running_version));
  // Equal versions are refused too: with 1.2.0 running, 1.2.0 is not installed again. A version
  // that does not parse on either side ends in the same error.
  if (!released || !running || compare_versions(*released, *running) <= 0) {
    return fail(UpdateError::kNotNewer, fmt::format("version {} is not newer than {}",
                                                    entry.version, config.running_version));
  }
  // The version just compared is the signed one from here on.
  if (auto vouched = check_signed_version(entry, config); !vouched) return vouched;
  auto bytes = download(config, entry.url, progress);
  if (!bytes) return fail(std::move(bytes.error()));
  // The signature is present because check_signed_version fails without one. The buffer verified
  // here is the very one written next, so the file cannot differ from what was checked.
  if (auto verified = verify_minisign(*bytes, *entry.signature, config.public_key); !verified) {
    return verified;
  }
  return replace_executable(installed, *bytes);
}

}  // namespace pelr::updates
