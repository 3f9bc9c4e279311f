/*
 * Opens a folder once before its path is recorded for a matter, and opens it again from the
 * recorded path for each listing, so no folder handle outlives a call.
 */
#include "documents/matters/matter_folder_commands.h"

#include "documents/folder/trusted_folder.h"
#include "domain/matters/matter_decisions.h"
#include "readmodel/matter_queries.h"

namespace pelr::documents {

Result<void> trust_matter_directory(const actors::CommandActor& commands, const Uuid& matter_id,
                                    const std::string& path) {
  // Opening is the whole check; the folder closes again at once.
  if (auto folder = open_trusted_folder(path); !folder) return fail(folder.error());
  return actors::ask_command(commands, actors::TrustDirectory{matter_id, path});
}

Result<std::vector<FileEntry>> list_matter_files(const base::sqlite::Pool& read_pool,
                                                 const Uuid& matter_id) {
  auto matter = readmodel::find_matter(read_pool, matter_id);
  if (!matter) return fail(matter.error());
  if (!*matter) return fail(domain::matters::matter_not_found(matter_id));
  if (!(*matter)->trusted_root) return std::vector<FileEntry>{};
  // The folder can have been moved or removed since it was trusted; its opening error is then
  // returned, and the empty list above stays the answer for no folder.
  auto folder = open_trusted_folder(*(*matter)->trusted_root);
  if (!folder) return fail(folder.error());
  return list_trusted_folder(*folder);
}

}  // namespace pelr::documents
