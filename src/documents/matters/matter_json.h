#pragma once

// The JSON of the matter commands.
//
// `Matter` (a matters read row) is written with the keys id, matterNumber,
// title, client, governingLaw, jurisdictions, status, openedOn, lastActivity
// and trustedRoot, in that order; the id hyphenated in lower case, the times
// RFC 3339 in UTC with "Z", trustedRoot left out (never null) while no folder
// is trusted.
//
// `MatterSummary` is {"matter", "documentCount", "flaggedCitationCount"}.
//
// `NewMatter` (create_matter's `new`) and `MatterDetails` (edit_matter's
// `details`) read the same four fields, title, client, governingLaw and
// jurisdictions, from an object (other keys ignored, a repeated key refused)
// or from an array of the four values in that order; their errors name
// "struct NewMatter" or "struct MatterDetails". Texts are taken as they are:
// the jurisdiction rules are the matter decision's, not the reader's.
//
// Plain values; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/record.h"
#include "domain/matters/jurisdiction.h"
#include "readmodel/records.h"

namespace pelr::documents {

struct MatterSummary {
  readmodel::Matter matter;
  std::uint32_t document_count = 0;  // attached documents, 4294967295 at most
  std::uint32_t flagged_citation_count = 0;
};

struct NewMatter {
  std::string title;
  std::string client;
  domain::matters::Jurisdiction governing_law = domain::matters::Jurisdiction::kIndia;
  std::vector<domain::matters::Jurisdiction> jurisdictions;
};

struct MatterDetails {
  std::string title;
  std::string client;
  domain::matters::Jurisdiction governing_law = domain::matters::Jurisdiction::kIndia;
  std::vector<domain::matters::Jurisdiction> jurisdictions;
};

}  // namespace pelr::documents

template <>
struct pelr::json::Codec<pelr::readmodel::Matter> {
  static const Record<pelr::readmodel::Matter>& shape();
};

template <>
struct pelr::json::Codec<pelr::documents::MatterSummary> {
  static const Record<pelr::documents::MatterSummary>& shape();
};

template <>
struct pelr::json::Codec<pelr::documents::NewMatter> {
  static const Record<pelr::documents::NewMatter>& shape();
};

template <>
struct pelr::json::Codec<pelr::documents::MatterDetails> {
  static const Record<pelr::documents::MatterDetails>& shape();
};
