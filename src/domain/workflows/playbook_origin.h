#pragma once

// `PlaybookOrigin`: where a workflow's content came from. JSON tagged by
// "kind" (not "type"), written first:
//   {"kind":"authored"}
//   {"kind":"shipped","catalogVersion":"...","contentHash":"..."}
// Read: "kind" anywhere in the object (or first in the array form), also as the
// variant's index (0 authored, 1 shipped), which the writer never produces;
// `Authored` skips every other key; `Shipped` requires both texts. The texts
// are opaque: stored and returned unchanged.

#include <string>
#include <variant>

#include "base/json/tagged.h"

namespace pelr::domain::workflows {

// Written or edited in this workspace.
struct Authored {
  friend bool operator==(const Authored&, const Authored&) = default;
};

// Unchanged from a shipped catalogue of playbooks.
struct Shipped {
  std::string catalog_version;
  std::string content_hash;

  friend bool operator==(const Shipped&, const Shipped&) = default;
};

using PlaybookOrigin = std::variant<Authored, Shipped>;

}  // namespace pelr::domain::workflows

template <>
struct pelr::json::Codec<pelr::domain::workflows::PlaybookOrigin> {
  static const TaggedEnum<pelr::domain::workflows::PlaybookOrigin>& shape();
};
