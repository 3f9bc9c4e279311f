/*
 * Describes the matter types to the JSON codecs as tables that pair each key with a struct member.
 * Each shape() hands out one such table, and the two input types get theirs from a single builder.
 */
#include "documents/matters/matter_json.h"

#include "domain/matters/matter_status.h"

namespace pelr::json {

using pelr::documents::MatterDetails;
using pelr::documents::MatterSummary;
using pelr::documents::NewMatter;
using pelr::readmodel::Matter;

namespace {

// R must have these four members under these names. A field added here is read by both
// create_matter and edit_matter; only `name`, which their errors show, sets the two apart.
template <class R>
Record<R> details_record(std::string_view name) {
  return Record<R>{name, field("title", &R::title), field("client", &R::client),
                   field("governingLaw", &R::governing_law),
                   field("jurisdictions", &R::jurisdictions)};
}

}  // namespace

// SummaryWriter in matter_summaries.cpp writes these keys by hand for the listing, so a key that
// is added, renamed or moved here has to change there too, or list_matters and get_matter would
// differ.
const Record<Matter>& Codec<Matter>::shape() {
  // Built on the first call, once even if several threads arrive together, and kept until the
  // program ends, so the returned reference stays valid.
  static const Record<Matter> r{"Matter",
                                field("id", &Matter::id),
                                field("matterNumber", &Matter::matter_number),
                                field("title", &Matter::title),
                                field("client", &Matter::client),
                                field("governingLaw", &Matter::governing_law),
                                field("jurisdictions", &Matter::jurisdictions),
                                field("status", &Matter::status),
                                field("openedOn", &Matter::opened_on),
                                field("lastActivity", &Matter::last_activity),
                                field("trustedRoot", &Matter::trusted_root, omit_when_absent)};
  return r;
}

const Record<MatterSummary>& Codec<MatterSummary>::shape() {
  static const Record<MatterSummary> r{
      "MatterSummary", field("matter", &MatterSummary::matter),
      field("documentCount", &MatterSummary::document_count),
      field("flaggedCitationCount", &MatterSummary::flagged_citation_count)};
  return r;
}

const Record<NewMatter>& Codec<NewMatter>::shape() {
  static const Record<NewMatter> r = details_record<NewMatter>("NewMatter");
  return r;
}

const Record<MatterDetails>& Codec<MatterDetails>::shape() {
  static const Record<MatterDetails> r = details_record<MatterDetails>("MatterDetails");
  return r;
}

}  // namespace pelr::json
