#pragma once

// Packs named parts into one ZIP archive in memory (libzip), in the order
// given, each deflated. The archive's own error text on failure; its entries'
// time stamps are the time of packing. Pure otherwise; any thread.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace pelr::drafting {

struct PackagePart {
  std::string_view name;
  std::string_view bytes;
};

// The archive's error kind: its message is libzip's own text.
enum class PackError { kArchive };

Result<std::string> pack_parts(const std::vector<PackagePart>& parts);

}  // namespace pelr::drafting
