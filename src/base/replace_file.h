#pragma once

// Replaces a file's content so that a crash, a kill or a full disk at any
// moment leaves either the old file or the new one whole, never a mix: the
// bytes go to a fresh hidden file beside the target (created exclusively, so
// two writers never share one), are flushed to the disk, and the file is
// renamed over the target; the folder is flushed last so the rename itself
// survives a power cut. On any failure the temporary file is removed and the
// target is untouched.
//
// Callers put the failure into their own words; the step tells whether the
// folder refused a new file (often: not writable) or the write or the
// rename failed.
//
// Thread-safe; blocks on the disk.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelr::base {

struct ReplaceFileFailure {
  enum class Step { kCreate, kWrite, kRename };
  Step step;
  int error;  // the errno of the failed call

  // The system's wording of `error`, e.g. "No space left on device".
  std::string reason() const;
};

// `mode` is the new file's permission bits before the process umask, as a
// plain create would give them; with `exact_mode` the umask is ignored.
std::expected<void, ReplaceFileFailure> replace_file(const std::filesystem::path& target,
                                                     std::string_view bytes, mode_t mode,
                                                     bool exact_mode = false);

}  // namespace pelr::base
