/*
 * Opens the logs folder under the data directory with the desktop's default handler, through GIO.
 * The path checks come first and each returns its own error, so the launch is tried only on an
 * existing directory.
 */
#include "settings/log_folder.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <system_error>

namespace pelr::settings {

namespace {

auto cannot_open(std::string_view reason) {
  return fail(LogFolderError::kCannotOpen, "could not open the log folder: " + std::string(reason));
}

}  // namespace

Result<void> reveal_logs(const std::filesystem::path& data_dir) {
  if (data_dir.empty()) {
    return fail(LogFolderError::kNoDataFolder,
                "could not resolve the app data directory: unknown path");
  }
  const std::filesystem::path logs = data_dir / "logs";
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(logs, ec);
  if (!std::filesystem::exists(status)) {
    return fail(LogFolderError::kNotWrittenYet, "no log files have been written yet");
  }
  if (!std::filesystem::is_directory(status)) return cannot_open("not a folder");

  // Both GLib calls share this slot. The launch runs only if the conversion gave a URI, so the
  // slot is still null then, as GLib requires.
  GError* error = nullptr;
  std::unique_ptr<gchar, decltype(&g_free)> uri(g_filename_to_uri(logs.c_str(), nullptr, &error),
                                                g_free);
  if (uri && g_app_info_launch_default_for_uri(uri.get(), nullptr, &error)) return {};
  // Copies the message before g_error_free releases it.
  std::string reason = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return cannot_open(reason);
}

}  // namespace pelr::settings
