#pragma once

// How a time limit reads inside an error text: whole seconds as "15 s",
// anything else in milliseconds, "400 ms". Pure; any thread.

#include <fmt/format.h>

#include <chrono>
#include <string>

namespace pelr::providers::http {

inline std::string describe_limit(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return fmt::format("{} s", limit.count() / 1000);
  return fmt::format("{} ms", limit.count());
}

}  // namespace pelr::providers::http
