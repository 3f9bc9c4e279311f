#include "domain/drafting/draft_section_json.h"

#include "base/json/record.h"

namespace pelr::json {

using pelr::domain::drafting::DraftSection;

namespace {

const Record<DraftSection>& record() {
  static const Record<DraftSection> r{"DraftSection", field("id", &DraftSection::id),
                                      field("title", &DraftSection::title),
                                      field_or("brief", &DraftSection::brief, std::string())};
  return r;
}

}  // namespace

Result<DraftSection> Codec<DraftSection>::read(const Value& v, const ReadContext& c) {
  // The brief may be left out of the array form as of the object form; the
  // record reader wants every element, so the missing one is supplied here.
  if (const Array* a = v.as_array(); a != nullptr && a->size() == 2) {
    Array padded = *a;
    padded.emplace_back(std::string());
    return record().read_elements(padded, v, c);
  }
  return record().read(v, c);
}

void Codec<DraftSection>::write(Writer& w, const DraftSection& section) {
  record().write(w, section);
}

}  // namespace pelr::json
