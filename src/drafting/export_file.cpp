#include "drafting/export_file.h"

#include "base/replace_file.h"
#include "drafting/drafting_errors.h"

namespace pelr::drafting {

Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes) {
  auto replaced = base::replace_file(path, bytes, 0666);
  if (!replaced) return std::unexpected(could_not_write(path.string(), replaced.error().reason()));
  return {};
}

}  // namespace pelr::drafting
