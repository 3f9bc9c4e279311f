/*
 * Keeps a small note beside a database file saying that damage was met in it, tied to that file by
 * device and inode. Writing stores the identity on the first line and the reason on the second;
 * reading compares the stored identity with the file now at the path and discards a note that does
 * not match.
 */
#include "host/damage_record.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/replace_file.h"

namespace pelr::host {

namespace {

namespace fs = std::filesystem;

// More than any note of ours holds; a larger file at the name is not one.
constexpr std::streamsize kLargestNote = 4096;

// "<device> <inode>" of the file at `path`, or none when it cannot be looked at.
std::optional<std::string> identity(const fs::path& path) {
  // The call follows symbolic links, so the identity is that of the file a link leads to.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return fmt::format("{} {}", info.st_dev, info.st_ino);
}

Error cannot_write(const fs::path& note, std::string_view reason) {
  return Error(DamageRecordError::kCannotWrite,
               fmt::format("could not write {}: {}", note.filename().string(), reason));
}

}  // namespace

fs::path damage_record_path(const fs::path& database) {
  return fs::path(database.native() + ".damage-found");
}

Result<void> record_damage(const fs::path& database, std::string_view reason) {
  const fs::path note = damage_record_path(database);
  const std::optional<std::string> file = identity(database);
  if (!file) return fail(cannot_write(note, std::strerror(errno)));
  // One line of reason, whatever SQLite's text holds.
  std::string text(reason);
  // Line breaks become spaces because the note is divided by lines, and the reader strips just one
  // closing newline.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  auto written =
      base::replace_file(note, fmt::format("{}\n{}\n", *file, text), 0600, /*exact_mode=*/true);
  if (!written) return fail(cannot_write(note, written.error().reason()));
  return {};
}

std::optional<std::string> recorded_damage(const fs::path& database) {
  const fs::path note = damage_record_path(database);
  std::ifstream in(note, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte beyond the limit is asked for, so that a note of exactly 4096 bytes can be told from
  // a longer one.
  std::string text(kLargestNote + 1, '\0');
  in.read(text.data(), kLargestNote + 1);
  text.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t first_end = text.find('\n');
  const std::optional<std::string> file = identity(database);
  // The whole first line must be equal, so a note for "2049 131" does not match a file "2049
  // 1312". A missing database also makes the note stale.
  if (text.size() > static_cast<std::size_t>(kLargestNote) || first_end == std::string::npos ||
      !file || text.substr(0, first_end) != *file) {
    remove_damage_record(database);
    return std::nullopt;
  }
  // An empty reason comes back as an empty string, which still counts as recorded damage, unlike
  // none.
  std::string reason = text.substr(first_end + 1);
  if (!reason.empty() && reason.back() == '\n') reason.pop_back();
  return reason;
}

void remove_damage_record(const fs::path& database) {
  ::unlink(damage_record_path(database).c_str());
}

}  // namespace pelr::host
