#pragma once

// `Jurisdiction`: the 22 jurisdictions a matter can be governed by or scoped to,
// in their fixed order. Each is stored and exchanged as its code only (event
// JSON, the matters read table, IPC), compared byte for byte: no other form
// and no other letter case is read.

#include <cstdint>
#include <string_view>

#include "base/json/enum.h"
#include "base/result.h"

namespace pelr::domain::matters {

enum class Jurisdiction : std::uint8_t {
  kIndia,                 // "IN"
  kEnglandAndWales,       // "GB-EW"
  kScotland,              // "GB-SCT"
  kNorthernIreland,       // "GB-NIR"
  kIreland,               // "IE"
  kDelaware,              // "US-DE"
  kNewYork,               // "US-NY"
  kSingapore,             // "SG"
  kHongKong,              // "HK"
  kDubaiIfc,              // "AE-DIFC"
  kAbuDhabiGm,            // "AE-ADGM"
  kMauritius,             // "MU"
  kCaymanIslands,         // "KY"
  kBritishVirginIslands,  // "VG"
  kBermuda,               // "BM"
  kJersey,                // "JE"
  kGuernsey,              // "GG"
  kAustralia,             // "AU"
  kNewZealand,            // "NZ"
  kOntario,               // "CA-ON"
  kMalaysia,              // "MY"
  kSouthAfrica,           // "ZA"
};

// The code of `j`.
std::string_view jurisdiction_as_str(Jurisdiction j);

// The jurisdiction whose code equals `code`; any other text fails with
// "unknown variant `{}`, expected one of `IN`, `GB-EW`, ... `ZA`".
Result<Jurisdiction> parse_jurisdiction(std::string_view code);

}  // namespace pelr::domain::matters

template <>
struct pelr::json::Codec<pelr::domain::matters::Jurisdiction> {
  static const Enum<pelr::domain::matters::Jurisdiction>& shape();
};
