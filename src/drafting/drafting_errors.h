#pragma once

// The errors of the drafting commands that are their own, with the texts the
// lawyer reads:
//
//   kDraftNotFound  "draft not found": no draft row (never created, or deleted)
//   kDocxBuild      "docx build/pack failed: {}" with the packing layer's text
//   kWriteFailed    "could not write {}: {}" with the path as received and the
//                   operating system's text
//   kNotAFile       "`{}` is not an ordinary file, so nothing was written
//                   there" with the path as received: a device, FIFO or
//                   socket at the target (or at the end of its links)
//
// Everything else these commands return is another layer's error passed on
// unchanged: the read queries, the command actor, job routing, the provider
// client. Pure; any thread.

#include <string_view>

#include "base/error.h"

namespace pelr::drafting {

enum class DraftingError {
  kDraftNotFound,
  kDocxBuild,
  kWriteFailed,
  kNotAFile,
};

Error draft_not_found();
Error docx_build_failed(std::string_view detail);
Error could_not_write(std::string_view path, std::string_view system_text);
Error not_a_file(std::string_view path);

}  // namespace pelr::drafting
