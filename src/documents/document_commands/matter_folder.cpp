/*
 * Turns a matter id into an open folder, then lists it or looks up one name in it. Both public
 * functions go through the same helper, so a matter without a usable folder is refused alike by
 * either. The folder object is local to each call, so no handle or listing is carried from one
 * call to the next.
 */
#include "documents/document_commands/matter_folder.h"

#include "documents/document_commands/document_command_errors.h"
#include "documents/folder/trusted_folder.h"
#include "domain/matters/matter_decisions.h"
#include "readmodel/matter_queries.h"

namespace pelr::documents {

namespace {

// Two layers are unwrapped before the row is read: the Result is empty when the query failed, the
// optional inside it when no matter has the id.
Result<TrustedFolder> open_matter_folder(const base::sqlite::Pool& read_pool,
                                         const Uuid& matter_id) {
  Result<std::optional<readmodel::Matter>> matter = readmodel::find_matter(read_pool, matter_id);
  if (!matter) return fail(std::move(matter.error()));
  if (!*matter) return fail(domain::matters::matter_not_found(matter_id));
  if (!(*matter)->trusted_root) return fail(no_trusted_folder());
  return open_trusted_folder(*(*matter)->trusted_root);
}

}  // namespace

Result<std::vector<FileEntry>> list_matter_folder(const base::sqlite::Pool& read_pool,
                                                  const Uuid& matter_id) {
  Result<TrustedFolder> folder = open_matter_folder(read_pool, matter_id);
  if (!folder) return fail(std::move(folder.error()));
  return list_trusted_folder(*folder);
}

Result<std::optional<FileEntry>> find_in_matter_folder(const base::sqlite::Pool& read_pool,
                                                       const Uuid& matter_id,
                                                       std::string_view name) {
  Result<TrustedFolder> folder = open_matter_folder(read_pool, matter_id);
  if (!folder) return fail(std::move(folder.error()));
  return find_trusted_entry(*folder, name);
}

}  // namespace pelr::documents
