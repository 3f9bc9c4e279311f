/*
 * Binds the bulk attach outcome and its failures to their JSON keys; the outcome's list of
 * failures is written through the failure's own record.
 */
#include "documents/document_commands/attach_outcome.h"

namespace pelr::json {

using documents::AttachAllOutcome;
using documents::AttachFailure;

const Record<AttachFailure>& Codec<AttachFailure>::shape() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. Fields are given in the order of the JSON keys.
  static const Record<AttachFailure> record{"AttachFailure",
                                            field("sourcePath", &AttachFailure::source_path),
                                            field("error", &AttachFailure::error)};
  return record;
}

const Record<AttachAllOutcome>& Codec<AttachAllOutcome>::shape() {
  static const Record<AttachAllOutcome> record{
      "AttachAllOutcome", field("attached", &AttachAllOutcome::attached),
      field("skipped", &AttachAllOutcome::skipped), field("failed", &AttachAllOutcome::failed)};
  return record;
}

}  // namespace pelr::json
