/*
 * Pairs each drafting error code with its one wording, so callers supply only the varying parts
 * and cannot mix up code and text.
 */
#include "drafting/drafting_errors.h"

#include <fmt/format.h>

#include "base/input_excerpt.h"

namespace pelr::drafting {

Error draft_not_found() {
  return Error(DraftingError::kDraftNotFound, "draft not found");
}

Error docx_build_failed(std::string_view detail) {
  return Error(DraftingError::kDocxBuild, fmt::format("docx build/pack failed: {}", detail));
}

Error could_not_write(std::string_view path, std::string_view system_text) {
  // Only the path goes through `input_excerpt`; the system's text is inserted as given.
  return Error(DraftingError::kWriteFailed,
               fmt::format("could not write {}: {}", base::input_excerpt(path), system_text));
}

Error not_a_file(std::string_view path) {
  return Error(DraftingError::kNotAFile,
               fmt::format("`{}` is not an ordinary file, so nothing was written there",
                           base::input_excerpt(path)));
}

}  // namespace pelr::drafting
