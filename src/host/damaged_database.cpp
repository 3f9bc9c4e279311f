#include "host/damaged_database.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace pelr::host {

namespace {

namespace fs = std::filesystem;

// The files SQLite keeps beside a database in write-ahead-log mode.
constexpr std::array<std::string_view, 2> kJournalSuffixes = {"-wal", "-shm"};

// Enough for a set-aside at every launch of a day; past it something is wrong
// with the folder itself.
constexpr int kMostNames = 1000;

fs::path with_suffix(const fs::path& path, std::string_view suffix) {
  return fs::path(path.native() + std::string(suffix));
}

// A name that cannot be looked at counts as taken: it might hold a file.
bool taken(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Renames `from` to `to` unless `to` exists; 0 or the errno.
int move_without_replacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // A file system without the flag (a network share): the name was free when
  // it was chosen, and the launch is the one writer of its data folder.
  if (errno == EINVAL) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  return errno;
}

Error cannot_move(std::string_view name, std::string_view reason) {
  return Error(SetAsideError::kCannotMove, fmt::format("could not set {} aside: {}", name, reason));
}

}  // namespace

std::string set_aside_name(std::string_view file_name, UtcTime now, int n) {
  const CivilTime at = now.civil();
  std::string name = fmt::format("{}.damaged-{:04}{:02}{:02}T{:02}{:02}{:02}Z", file_name, at.year,
                                 at.month, at.day, at.hour, at.minute, at.second);
  if (n >= 2) name += fmt::format("-{}", n);
  return name;
}

Result<fs::path> set_aside_database(const fs::path& database, UtcTime now) {
  const std::string name = database.filename().string();
  for (int n = 1; n <= kMostNames; ++n) {
    const fs::path aside = database.parent_path() / set_aside_name(name, now, n);
    if (taken(aside) || taken(with_suffix(aside, kJournalSuffixes[0])) ||
        taken(with_suffix(aside, kJournalSuffixes[1]))) {
      continue;
    }
    if (int error = move_without_replacing(database, aside); error == EEXIST) {
      continue;
    } else if (error != 0) {
      return fail(cannot_move(name, std::strerror(error)));
    }
    for (std::string_view suffix : kJournalSuffixes) {
      const fs::path journal = with_suffix(database, suffix);
      if (!taken(journal)) continue;
      if (int error = move_without_replacing(journal, with_suffix(aside, suffix)); error != 0) {
        return fail(cannot_move(journal.filename().string(), std::strerror(error)));
      }
    }
    return aside;
  }
  return fail(cannot_move(name, "every name for it is taken"));
}

}  // namespace pelr::host
