#pragma once

// What attaching every file of a matter's folder did, file by file.
//
// JSON (keys in this order):
//   {"attached":2,"skipped":3,"failed":[{"sourcePath":"a.pdf","error":"..."}]}
// Plain values; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/record.h"

namespace pelr::documents {

// A file that was tried and refused, with the refusal or delivery error
// unchanged.
struct AttachFailure {
  std::string source_path;
  std::string error;
  friend bool operator==(const AttachFailure&, const AttachFailure&) = default;
};

struct AttachAllOutcome {
  std::uint32_t attached = 0;  // files attached by this call
  // Files not tried: neither PDF nor DOCX, or already the source path of one
  // of the matter's documents.
  std::uint32_t skipped = 0;
  std::vector<AttachFailure> failed;  // in listing order
  friend bool operator==(const AttachAllOutcome&, const AttachAllOutcome&) = default;
};

}  // namespace pelr::documents

template <>
struct pelr::json::Codec<pelr::documents::AttachFailure> {
  static const Record<pelr::documents::AttachFailure>& shape();
};

template <>
struct pelr::json::Codec<pelr::documents::AttachAllOutcome> {
  static const Record<pelr::documents::AttachAllOutcome>& shape();
};
