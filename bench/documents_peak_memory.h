#pragma once

// Peak memory of one run of a function: freed heap memory is handed back to
// the system and the peak resident size reset (Linux /proc/self/clear_refs)
// before the run; the peak it reaches then is compared with the resident size
// the run started from.

#include <malloc.h>

#include <fstream>
#include <string>
#include <string_view>

namespace pelr::bench {

inline long status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// MiB the resident size grew by at the peak of `run`; -1 when it cannot tell.
template <class Run>
double peak_extra_mib(Run&& run) {
  malloc_trim(0);
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    if (!reset) return -1;
  }
  long before = status_kib("VmRSS:");
  run();
  long peak = status_kib("VmHWM:");
  if (before < 0 || peak < 0) return -1;
  return static_cast<double>(peak - before) / 1024.0;
}

}  // namespace pelr::bench
