// main() for every fuzz target: the target defines LLVMFuzzerTestOneInput (and
// may define LLVMFuzzerInitialize); this file replays and mutates.

#include <cstddef>
#include <cstdint>

#include "base/fuzz/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv) {
  return pelr::base::fuzz::drive(argc, argv, &LLVMFuzzerTestOneInput, &LLVMFuzzerInitialize);
}
