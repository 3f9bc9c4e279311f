/*
 * Declares the field table from which a draft record's JSON is written and read, pairing each key
 * with its member in output order.
 */
#include "drafting/draft_json.h"

#include "domain/drafting/draft_section_json.h"

namespace pelr::json {

const Record<readmodel::Draft>& Codec<readmodel::Draft>::shape() {
  using readmodel::Draft;
  // Built once, on the first call, even when several threads arrive together; later calls return
  // the same object.
  static const Record<Draft> r{"Draft",
                               field("id", &Draft::id),
                               field("matterId", &Draft::matter_id),
                               field("title", &Draft::title),
                               field("brief", &Draft::brief, omit_when_absent),
                               field("sections", &Draft::sections),
                               field("createdAt", &Draft::created_at),
                               field("updatedAt", &Draft::updated_at)};
  return r;
}

}  // namespace pelr::json
