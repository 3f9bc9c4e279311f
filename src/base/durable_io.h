#pragma once

// The two blocking calls a careful writer repeats: writing every byte, and
// making a folder's names (a new file, a rename) survive a power cut.
// Any thread; each returns 0 or the errno of the call that failed.

#include <filesystem>
#include <string_view>

namespace pelr::base {

// All of `bytes` to `fd`, through interrupted and short writes.
int write_all(int fd, std::string_view bytes);

// Flushes the folder itself (its list of names) to the disk.
int sync_folder(const std::filesystem::path& folder);

}  // namespace pelr::base
