#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelr::updates {

// A semantic version (SemVer 2.0.0 syntax): MAJOR.MINOR.PATCH, then an
// optional pre-release after "-" and optional build metadata after "+", each
// a dot-separated list of [0-9A-Za-z-] identifiers. A value type.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::vector<std::string> build;
  bool operator==(const SemanticVersion&) const = default;
};

// Reads `text` exactly (no leading "v", no spaces). Empty when it is not a
// semantic version: numbers with leading zeros, a missing part, an empty
// identifier, a numeric pre-release identifier with a leading zero.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// `text` without every leading "v", as release manifests may write it.
std::string_view strip_version_prefix(std::string_view text);

// Release order: major, minor, patch as numbers; a pre-release ranks below the
// same version without one, identifiers compared as SemVer prescribes; then,
// as the last tie-break, no build metadata ranks below some, and two build
// texts compare identifier by identifier the same way.
std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace pelr::updates
