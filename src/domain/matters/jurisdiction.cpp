/*
 * Converts jurisdictions to their codes and back. Both directions go through the single table at
 * the end, so writing and parsing cannot drift apart; the two functions can use it before its
 * definition because the header declares the Codec specialization.
 */
#include "domain/matters/jurisdiction.h"

namespace pelr::domain::matters {

std::string_view jurisdiction_as_str(Jurisdiction j) {
  return json::Codec<Jurisdiction>::shape().name(j);
}

Result<Jurisdiction> parse_jurisdiction(std::string_view code) {
  return json::Codec<Jurisdiction>::shape().parse(code);
}

}  // namespace pelr::domain::matters

namespace pelr::json {

using pelr::domain::matters::Jurisdiction;

const Enum<Jurisdiction>& Codec<Jurisdiction>::shape() {
  // A new enumerator needs its own row here, with the code noted beside it in the header. Changing
  // an existing code would leave events already stored under the old one unreadable.
  static const Enum<Jurisdiction> e{
      {"IN", Jurisdiction::kIndia},           {"GB-EW", Jurisdiction::kEnglandAndWales},
      {"GB-SCT", Jurisdiction::kScotland},    {"GB-NIR", Jurisdiction::kNorthernIreland},
      {"IE", Jurisdiction::kIreland},         {"US-DE", Jurisdiction::kDelaware},
      {"US-NY", Jurisdiction::kNewYork},      {"SG", Jurisdiction::kSingapore},
      {"HK", Jurisdiction::kHongKong},        {"AE-DIFC", Jurisdiction::kDubaiIfc},
      {"AE-ADGM", Jurisdiction::kAbuDhabiGm}, {"MU", Jurisdiction::kMauritius},
      {"KY", Jurisdiction::kCaymanIslands},   {"VG", Jurisdiction::kBritishVirginIslands},
      {"BM", Jurisdiction::kBermuda},         {"JE", Jurisdiction::kJersey},
      {"GG", Jurisdiction::kGuernsey},        {"AU", Jurisdiction::kAustralia},
      {"NZ", Jurisdiction::kNewZealand},      {"CA-ON", Jurisdiction::kOntario},
      {"MY", Jurisdiction::kMalaysia},        {"ZA", Jurisdiction::kSouthAfrica},
  };
  return e;
}

}  // namespace pelr::json
