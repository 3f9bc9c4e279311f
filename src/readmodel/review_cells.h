#pragma once

// `list_review_cells`: the answers a matter's comparison tables hold, each
// with the verdict on its quote, as the citation check lists them. One rule
// for the two readers that must agree: the check's rows (tabular/review_rows.h)
// and the flagged count the roster and the overview show
// (flagged_citations.h).
//
// Tables come most recently updated first; within a table, cells in the order
// the grid holds them. A cell counts only when it is done, has a value and
// its column is still one of the table's; a table gone between the listing
// and its grid is skipped. Its verdict:
//   kNotFound      without a citation, without the citation's documentId, or
//                  when that document has no extraction among the matter's
//                  documents (another matter's, detached, not yet read);
//   otherwise      verify_quotes_in_runs against that document, which need
//                  not be the cell's own row document: kVerified,
//                  kVerifiedFromOcr for a read scan, kNotFound.
// Only the extractions the citations name are read, each once. The first
// failing read fails the call with its error unchanged, and nothing partial
// is returned.
//
// The reads run on `db` one after another, inside whatever transaction it
// holds (with none, each sees the latest commit). Blocking; `db` from one
// thread.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/sqlite/connection.h"
#include "base/uuid.h"
#include "domain/citations/citation_ref.h"

namespace pelr::readmodel {

struct ReviewCell {
  Uuid table_id;
  Uuid row_document_id;
  Uuid column_id;
  std::string clause;  // the column's name
  std::string value;
  std::optional<domain::citations::CitationRef> citation;
  domain::citations::VerificationStatus verification =
      domain::citations::VerificationStatus::kNotFound;
};

Result<std::vector<ReviewCell>> list_review_cells(base::sqlite::Connection& db,
                                                  const Uuid& matter_id);

}  // namespace pelr::readmodel
