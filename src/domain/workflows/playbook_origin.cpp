/*
 * Describes the JSON form of a workflow's origin in one table, built on first use, that pairs each
 * variant alternative with its tag text and stored members.
 */
#include "domain/workflows/playbook_origin.h"

namespace pelr::json {

using namespace pelr::domain::workflows;

const TaggedEnum<PlaybookOrigin>& Codec<PlaybookOrigin>::shape() {
  static const TaggedEnum<PlaybookOrigin> e{
      {.name = "PlaybookOrigin", .tag = "kind", .index_tags = true},
      variant<Authored>("authored", "Authored"),
      variant<Shipped>("shipped", "Shipped", field("catalogVersion", &Shipped::catalog_version),
                       field("contentHash", &Shipped::content_hash)),
  };
  return e;
}

}  // namespace pelr::json
