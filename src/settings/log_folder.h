#pragma once

// Showing the folder of the daily log files in the desktop's file manager.
//
// The folder is "logs" in the application data folder, where logging writes
// (host/logging.h). It is handed to the desktop's default handler for folders
// as a file:// address through GIO: never through a shell, never to a named
// program. Only a folder is opened: anything else named "logs" is refused
// rather than launched, since whatever could plant a file there would
// otherwise have it run by a click on "Show log files".
//
// Errors, one of:
//   kNoDataFolder   "could not resolve the app data directory: unknown path"
//   kNotWrittenYet  "no log files have been written yet": nothing at the path
//   kCannotOpen     "could not open the log folder: {}": not a folder, or the
//                   desktop's reason for not opening it
//
// Any thread; blocks while the desktop starts its handler.

#include <filesystem>

#include "base/result.h"

namespace pelr::settings {

enum class LogFolderError { kNoDataFolder, kNotWrittenYet, kCannotOpen };

Result<void> reveal_logs(const std::filesystem::path& data_dir);

}  // namespace pelr::settings
