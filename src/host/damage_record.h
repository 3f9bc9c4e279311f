#pragma once

// A note, beside the read-model database, that damage was met in the file
// while the program ran. The launch's rebuild sets a damaged file aside when
// it meets the damage itself, but it reads only the pages of the tables it
// refills: a damaged page elsewhere (the flagged-citation memo, say) would
// fail the same reads at every launch. So the first damage met after the
// launch is written down, and the next launch sets the file aside before it
// opens it.
//
//   file      <database>.damage-found     pellarion.sqlite3.damage-found
//   content   "<device> <inode>\n<SQLite's text>\n": the file the damage was
//             met in, and SQLite's words for it
//
// The note names the file by its identity, not its name: the file set aside
// keeps it, a new file at the name has another, so a note whose removal was
// cut short by a crash never sets a whole file aside. Blocking; any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr::host {

enum class DamageRecordError {
  kCannotWrite,  // "could not write {name}: {the system's text}"
};

// The note's path for `database`.
std::filesystem::path damage_record_path(const std::filesystem::path& database);

// Writes the note for the file at `database` as it is now (replacing an
// earlier note whole, never half). Fails with kCannotWrite when the file
// cannot be looked at or the note cannot be written.
Result<void> record_damage(const std::filesystem::path& database, std::string_view reason);

// SQLite's text from the note, when there is one and it names the file at
// `database` as it is now. A note that names no file there (stale, or not
// one of ours) is removed and gives none, as does no note.
std::optional<std::string> recorded_damage(const std::filesystem::path& database);

// Removes the note, once the file it named is out of the way. A note that
// is not there is no failure; nothing is reported.
void remove_damage_record(const std::filesystem::path& database);

}  // namespace pelr::host
