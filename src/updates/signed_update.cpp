#include "updates/signed_update.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "updates/minisign.h"
#include "updates/release_manifest.h"
#include "updates/semantic_version.h"
#include "updates/update_error.h"

namespace pelr::updates {

namespace {

namespace fs = std::filesystem;
namespace http = providers::http;

constexpr std::uint64_t kDownloadLimit = 512ull << 20;

Result<std::string> download(const UpdateConfig& config, const std::string& url,
                             const DownloadProgress& progress) {
  auto client = make_update_client(config);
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
    auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), value);
    if (error == std::errc() && end == length->data() + length->size()) announced = value;
  }
  if (announced && *announced > kDownloadLimit) {
    return fail(UpdateError::kDownload, "could not download the update: it is larger than 512 MiB");
  }
  if (progress.started) progress.started(announced);
  std::string bytes;
  auto read = response->read_body([&](std::string_view chunk) -> Result<void> {
    if (bytes.size() + chunk.size() > kDownloadLimit) {
      return fail(UpdateError::kDownload,
                  "could not download the update: it is larger than 512 MiB");
    }
    bytes.append(chunk);
    if (progress.progress) progress.progress(chunk.size());
    return {};
  });
  if (!read) {
    if (read.error().in_area<UpdateError>()) return fail(std::move(read.error()));
    return fail(UpdateError::kDownload,
                fmt::format("could not download the update: {}", read.error().message()));
  }
  if (announced && bytes.size() != *announced) {
    return fail(UpdateError::kDownload,
                "could not download the update: the download was cut short");
  }
  return bytes;
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(UpdateError::kInstall,
                  fmt::format("could not write the update: {}", std::strerror(errno)));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Writes `bytes` beside `installed`, flushes it, then renames it over, so a
// crash at any point leaves either the old or the new executable whole.
Result<void> replace_executable(const fs::path& installed, std::string_view bytes) {
  const fs::path folder = installed.parent_path().empty() ? fs::path(".") : installed.parent_path();
  std::string temp = (folder / ("." + installed.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      return fail(
          UpdateError::kInstall,
          fmt::format("cannot install the update: the folder {} is not writable", folder.string()));
    }
    return fail(UpdateError::kInstall, fmt::format("cannot install the update in {}: {}",
                                                   folder.string(), std::strerror(errno)));
  }
  auto written = write_all(fd, bytes);
  if (written && (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0)) {
    written = fail(UpdateError::kInstall,
                   fmt::format("could not write the update: {}", std::strerror(errno)));
  }
  ::close(fd);
  if (written && ::rename(temp.c_str(), installed.c_str()) != 0) {
    written = fail(UpdateError::kInstall,
                   fmt::format("cannot install the update: {}", std::strerror(errno)));
  }
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  // The rename itself is durable only once the folder is flushed.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace

Result<std::optional<SignedRelease>> find_signed_update(const UpdateConfig& config) {
  auto manifest = fetch_release_manifest(config);
  if (!manifest) return fail(std::move(manifest.error()));
  auto entry = newer_release_entry(*manifest, config);
  if (!entry || !entry->signature) return std::nullopt;
  return SignedRelease{std::move(*entry)};
}

Result<void> install_signed_update(const SignedRelease& release, const UpdateConfig& config,
                                   const fs::path& installed, const DownloadProgress& progress) {
  const ReleaseEntry& entry = release.entry;
  if (!is_https_address(entry.url)) {
    return fail(UpdateError::kInsecureAddress, "the update's download address must use https");
  }
  const auto released = parse_semantic_version(entry.version);
  const auto running = parse_semantic_version(strip_version_prefix(config.running_version));
  if (!released || !running || compare_versions(*released, *running) <= 0) {
    return fail(UpdateError::kNotNewer, fmt::format("version {} is not newer than {}",
                                                    entry.version, config.running_version));
  }
  if (!entry.signature) return fail(UpdateError::kSignature, "the update carries no signature");
  auto bytes = download(config, entry.url, progress);
  if (!bytes) return fail(std::move(bytes.error()));
  if (auto verified = verify_minisign(*bytes, *entry.signature, config.public_key); !verified) {
    return verified;
  }
  return replace_executable(installed, *bytes);
}

}  // namespace pelr::updates
