#pragma once

// Replaces a file's content the way a careful save does: a crash, a kill or a
// full disk at any moment leaves either the old file or the new one whole,
// never a mix, and never a stray copy beside it.
//
// The bytes go to a file that has no name yet (O_TMPFILE in the target's
// folder), are flushed to the disk, and only then get a name: the target's
// own when there was no file, else a short hidden name that is at once
// renamed over the target. The folder is flushed last so the rename itself
// survives a power cut. Where the file system cannot make a file without a
// name, a short hidden temporary name is used from the start (see
// replace_file_through_named_temporary). On any failure the temporary is
// removed and the target is untouched.
//
// A kill between giving the hidden name and the rename would leave that name
// in the target's folder. A caller that writes into folders it does not own
// passes `records`, a folder of its own: the hidden name is recorded there
// (hidden_copy_records.h) before it is given, and the next launch's sweep
// removes it. Without `records` (a file in the program's own folder, which
// the launch sweeps by name) nothing is recorded.
//
// Otherwise it acts as a write in place would:
//   - the path must be absolute and hold no NUL (refused as Step::kPath,
//     before anything touches the disk);
//   - a symbolic link at the target is followed, link after link, and the
//     file it finally names is replaced; the links stay. A link that names
//     nothing yet (dangling) gets that file created, as opening it for
//     writing would; its folder must exist;
//   - only a regular file is replaced: a FIFO, a device, a socket or any
//     other special file at the target, or at the end of its links, is
//     refused as Step::kSpecialFile before anything touches the disk (a
//     write in place would write into it, where a rename would take its
//     name); a folder fails at the rename, as Step::kRename;
//   - an existing file keeps its permission bits; a new one gets `mode` less
//     the process umask, as a plain create would;
//   - every name the file system accepts works: no temporary name is derived
//     from the target's, so a name at the length limit fits.
// A hard-linked target is replaced at this path only: the file's other
// names keep the earlier content.
//
// Callers put the failure into their own words; the step tells whether the
// path was refused, the target is not a file, the folder refused a new file
// (often: not writable) or the record could not be written, or the write or
// the rename failed.
//
// Thread-safe; blocks on the disk.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelr::base {

struct ReplaceFileFailure {
  enum class Step { kPath, kSpecialFile, kCreate, kWrite, kRename };
  Step step;
  int error;            // the errno of the failed call; 0 for kPath
  std::string refusal;  // kPath only: why the path cannot be used

  // The system's wording of `error`, e.g. "No space left on device", the
  // refusal of a path ("the path is not absolute"), or for kSpecialFile "it
  // is a device, pipe, socket or other special file".
  std::string reason() const;
};

// With `exact_mode` the file gets exactly `mode`, whether it existed or not
// and whatever the umask (for files only this program reads or runs).
// `records`: where to record the hidden name (above); empty for none.
std::expected<void, ReplaceFileFailure> replace_file(const std::filesystem::path& target,
                                                     std::string_view bytes, mode_t mode,
                                                     bool exact_mode = false,
                                                     const std::filesystem::path& records = {});

// replace_file's way where the file system lacks O_TMPFILE: the bytes go to a
// new file under a short hidden name beside the target (created exclusively,
// is_replace_file_temporary), which is renamed over it. The file's identity
// is known only once it exists, so it is recorded right after the create: a
// crash in that moment leaves an empty copy the sweep cannot vouch for, and
// so leaves. Same contract otherwise.
std::expected<void, ReplaceFileFailure> replace_file_through_named_temporary(
    const std::filesystem::path& target, std::string_view bytes, mode_t mode,
    bool exact_mode = false, const std::filesystem::path& records = {});

// True for the names replace_file gives its temporaries, so that a folder the
// program owns can be swept of any a crash left behind.
bool is_replace_file_temporary(std::string_view file_name);

}  // namespace pelr::base
