/*
 * Names the working folders inside the data folder and clears a crash's leftovers from them.
 */
#include "host/scratch_folder.h"

#include <system_error>

#include "base/hidden_copy_records.h"
#include "base/replace_file.h"

namespace pelr::host {

namespace fs = std::filesystem;

fs::path scratch_dir(const fs::path& data_dir) {
  return data_dir / "scratch";
}

fs::path hidden_copy_records_dir(const fs::path& data_dir) {
  return data_dir / "hidden-copies";
}

void clear_scratch(const fs::path& data_dir) {
  base::sweep_hidden_copies(hidden_copy_records_dir(data_dir));
  std::error_code ignored;
  fs::remove_all(scratch_dir(data_dir), ignored);
  // Opening and advancing the iterator each reset `ignored`, so an error from remove_all does not
  // skip this walk, while an unreadable folder ends it. Subfolders are not entered.
  for (fs::directory_iterator entry(data_dir, ignored), end; !ignored && entry != end;
       entry.increment(ignored)) {
    if (base::is_replace_file_temporary(entry->path().filename().native())) {
      std::error_code unremoved;
      fs::remove(entry->path(), unremoved);
    }
  }
}

}  // namespace pelr::host
