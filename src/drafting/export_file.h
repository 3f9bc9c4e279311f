#pragma once

// Writing an exported file where the lawyer chose to put it.
//
// Replaced as a careful save does (base/replace_file.h): the new bytes arrive
// whole or not at all, a failed or interrupted export never leaves a
// half-written file or a temporary copy in the lawyer's folder, a symbolic
// link is followed to the file it names, and an existing file keeps its
// permission bits (a new one gets 0666 less the umask). No folder is created
// and the path is used as received; one that is not absolute or holds NUL is
// refused. The hidden copy that stands beside the target for a moment is
// recorded in the data folder `data_dir` first, so a launch after a crash
// removes it (host/scratch_folder.h).
//
// Fails with "`{path}` is not an ordinary file, so nothing was written there"
// when a device, FIFO or socket stands at the target (or at the end of its
// links), else "could not write {path}: {reason}". Thread-safe; blocks on the
// disk.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace pelr::drafting {

Result<void> replace_file(const std::filesystem::path& data_dir, const std::filesystem::path& path,
                          std::string_view bytes);

}  // namespace pelr::drafting
