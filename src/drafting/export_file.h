#pragma once

// Writing an exported file where the lawyer chose to put it.
//
// The bytes go to a new hidden file beside the target (same folder,
// "." + the name + "." + 8 random hex digits + ".tmp"), are flushed to disk, and only then replace
// the target by a rename: a failed or interrupted export never leaves a half-written file at the
// path or destroys the file that was there. No folder is created and the path
// is used as received. A new file gets the usual permissions (0666 less the
// umask).
//
// Fails with "could not write {path}: {system text}"; the temporary file is
// removed then. Thread-safe; blocks on the disk.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace pelr::drafting {

Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pelr::drafting
