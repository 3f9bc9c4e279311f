/*
 * Reads a fixture whole in binary mode, so tests get its exact bytes; a file that cannot be opened
 * gives an empty string.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "support/source_dir.h"

namespace pelr::documents::testing {

// The bytes of tests/fixtures/documents/<name>.
inline std::string fixture(const std::string& name) {
  std::ifstream file(test_support::fixtures_dir() / "documents" / name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace pelr::documents::testing
