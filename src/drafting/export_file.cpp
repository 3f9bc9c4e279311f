/*
 * Leaves the whole write to `base::replace_file` and only translates its failure: the special-file
 * step becomes `not_a_file`, and a failure at any other step becomes `could_not_write` with the
 * reason the lower layer gives.
 */
#include "drafting/export_file.h"

#include "base/replace_file.h"
#include "drafting/drafting_errors.h"
#include "host/scratch_folder.h"

namespace pelr::drafting {

Result<void> replace_file(const std::filesystem::path& data_dir, const std::filesystem::path& path,
                          std::string_view bytes) {
  auto replaced = base::replace_file(path, bytes, 0666, /*exact_mode=*/false,
                                     host::hidden_copy_records_dir(data_dir));
  if (replaced) return {};
  if (replaced.error().step == base::ReplaceFileFailure::Step::kSpecialFile) {
    return std::unexpected(not_a_file(path.string()));
  }
  return std::unexpected(could_not_write(path.string(), replaced.error().reason()));
}

}  // namespace pelr::drafting
