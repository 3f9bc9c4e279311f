#include "host/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace pelr::host {

namespace {

bool is_absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// The home folder of the user database, for a process started without HOME.
std::optional<std::string> password_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      !is_absolute(found->pw_dir)) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::string escape_url_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '%') {
      out += "%25";
    } else if (c == '?') {
      out += "%3F";
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view strip_leading(std::string_view text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

}  // namespace

Result<std::filesystem::path> user_data_root(const char* xdg_data_home, const char* home) {
  if (is_absolute(xdg_data_home)) return std::filesystem::path(xdg_data_home);
  std::optional<std::string> home_dir;
  if (is_absolute(home)) {
    home_dir = home;
  } else {
    home_dir = password_home();
  }
  if (!home_dir) return fail(DataFolderError::kUnknownPath, "unknown path");
  return std::filesystem::path(*home_dir) / ".local" / "share";
}

Result<std::filesystem::path> resolve_data_dir(std::string_view identifier) {
  auto root = user_data_root(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!root) return std::unexpected(std::move(root.error()));
  return *root / identifier;
}

Result<void> create_data_dir(const std::filesystem::path& dir) {
  // Each missing folder from the top down, so that every one gets mode 0700.
  std::filesystem::path built;
  for (const auto& part : dir) {
    built /= part;
    if (mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return fail(DataFolderError::kCannotCreate, std::strerror(errno));
  }
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) {
    return fail(DataFolderError::kCannotCreate, std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) return fail(DataFolderError::kCannotCreate, std::strerror(ENOTDIR));
  // A folder made earlier (by hand, by another tool, by an older build) may
  // let others in; the app's own folder is closed to them whenever it opens.
  // The parents are the user's, and stay as they are.
  if ((info.st_mode & 07777) != 0700 && chmod(dir.c_str(), 0700) != 0) {
    return fail(DataFolderError::kCannotCreate, std::strerror(errno));
  }
  return {};
}

std::string sqlite_url(const std::filesystem::path& file) {
  return "sqlite://" + escape_url_path(file.native()) + "?mode=rwc";
}

std::string derive_event_store_url(std::string_view read_model_url) {
  std::string_view path = strip_leading(strip_leading(read_model_url, "sqlite://"), "file://");
  path = path.substr(0, path.find('?'));

  // The last component is the file name; trailing separators are not part of it.
  std::string_view trimmed = path;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('/');
  std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  std::string_view parent = slash == std::string_view::npos ? std::string_view()
                            : slash == 0                    ? trimmed.substr(0, 1)
                                                            : trimmed.substr(0, slash);

  std::string file_name;
  if (name.empty() || name == "." || name == "..") {
    file_name = "app-events";
  } else {
    // A leading dot starts a hidden name, not an extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
      file_name = std::string(name) + "-events";
    } else {
      file_name = std::string(name.substr(0, dot)) + "-events." + std::string(name.substr(dot + 1));
    }
  }

  std::string joined;
  if (!parent.empty()) {
    joined = std::string(parent);
    if (!joined.ends_with('/')) joined += '/';
  }
  joined += file_name;
  return "sqlite://" + joined + "?mode=rwc";
}

}  // namespace pelr::host
