#pragma once

// The checkout a test program was built from, found when the program runs
// instead of compiled in: a compiled test then does not depend on where its
// checkout lies, so the compiler cache serves every clone (CI builds a fresh
// one in another folder).
//
// PELR_SOURCE_DIR in the environment wins; otherwise the build folder's
// CMakeCache.txt, beside the program (every test and benchmark program is
// built there), names the checkout. Throws when neither is to be had, which
// fails the test that asked with the reason.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pelr::test_support {

inline const std::filesystem::path& source_dir() {
  static const std::filesystem::path dir = [] {
    if (const char* set = std::getenv("PELR_SOURCE_DIR"); set != nullptr && *set != '\0') {
      return std::filesystem::path(set);
    }
    std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::ifstream cache(build / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
      if (line.rfind(key, 0) == 0) return std::filesystem::path(line.substr(key.size()));
    }
    throw std::runtime_error("cannot find the checkout: no CMakeCache.txt in " + build.string() +
                             " and PELR_SOURCE_DIR is not set");
  }();
  return dir;
}

// tests/fixtures of that checkout.
inline std::filesystem::path fixtures_dir() {
  return source_dir() / "tests" / "fixtures";
}

}  // namespace pelr::test_support
