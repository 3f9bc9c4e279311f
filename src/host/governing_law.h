#pragma once

// The governing-law preamble that model-using commands (the chat reply, the
// drafting of sections) add to their instructions: which law governs the
// matter and which other jurisdictions are in scope.
//
//   "This matter is governed by the law of England and Wales. Other
//    jurisdictions are in scope for this deal: India, Singapore. Draft and
//    answer under the governing law named above. ..."
//
// The second sentence lists the matter's in-scope jurisdictions in their
// stored order, every occurrence of the governing law left out (other repeats
// stay), and is left out itself when none remains.
//
// The texts of provider errors, the other texts these commands share, are
// those of providers/provider_id.h.
//
// Thread-safe.

#include <optional>
#include <string>
#include <string_view>

#include "base/sqlite/pool.h"
#include "base/uuid.h"
#include "domain/matters/jurisdiction.h"
#include "readmodel/records.h"

namespace pelr::host {

// The name that follows "the law of", with its article where it needs one
// ("the State of Delaware", "Hong Kong SAR"). Total over the value set.
std::string_view jurisdiction_law_name(domain::matters::Jurisdiction jurisdiction);

// The preamble for `matter`. Pure.
std::string governing_law_preamble(const readmodel::Matter& matter);

// The preamble of the matter with `matter_id` in the read tables; none when
// there is no such matter or the lookup fails (a command goes on without it,
// and the failure is neither returned nor logged).
std::optional<std::string> governing_law_preamble(const base::sqlite::Pool& read_pool,
                                                  const Uuid& matter_id);

}  // namespace pelr::host
