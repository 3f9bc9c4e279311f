#pragma once

// The application data folder and the locations of the two databases in it.
//
//   data folder          $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>
//   read-model database  <data folder>/pellarion.sqlite3
//   event database       <data folder>/pellarion-events.sqlite3 (derived from the first)
//
// A database location is a URL: "sqlite://" + the file's path + "?mode=rwc"
// (open for reading and writing, create when missing). The event store reads
// the path percent-decoded, so a path's own "%" and "?" are written as "%25"
// and "%3F": any folder name reaches the database unchanged.
//
// The folder and every parent it lacks are created with mode 0700, and an
// existing folder is set to 0700: the databases and logs hold client names,
// matter titles and chat history, which no other user of the machine may read.
//
// Pure functions, except resolve_data_dir (reads the environment and the user
// database) and create_data_dir (the file system). Any thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr::host {

inline constexpr std::string_view kReadModelFileName = "pellarion.sqlite3";

enum class DataFolderError {
  kUnknownPath,   // "unknown path": neither XDG_DATA_HOME nor a home folder is known
  kCannotCreate,  // the system's text, for example "Permission denied"
};

// Where the user's data folders live, as the environment gives them: the
// value of XDG_DATA_HOME when it is an absolute path; otherwise HOME (or, when
// HOME is unset or relative, the user database's home) joined with
// ".local/share". `xdg_data_home` and `home` are the variables' values, null
// when unset.
Result<std::filesystem::path> user_data_root(const char* xdg_data_home, const char* home);

// The application data folder: user_data_root of this process's environment
// joined with `identifier`. Fails with kUnknownPath.
Result<std::filesystem::path> resolve_data_dir(std::string_view identifier);

// Creates `dir` and its missing parents, each with mode 0700; existing
// parents are left as they are, and an existing `dir` is set to 0700. Fails
// with kCannotCreate and the system's text.
Result<void> create_data_dir(const std::filesystem::path& dir);

// "sqlite://" + `file`'s path (with "%" and "?" escaped) + "?mode=rwc".
std::string sqlite_url(const std::filesystem::path& file);

// The event database's URL, derived from the read-model database's: the leading
// "sqlite://"s and then "file://"s are removed, the rest is cut at its first
// "?", "-events" is added to the file stem (before the last extension), and the
// result is "sqlite://" + that path + "?mode=rwc". A path with no file name
// gives the stem "app". Never fails.
std::string derive_event_store_url(std::string_view read_model_url);

}  // namespace pelr::host
