// Writing a viewer's document as the JSON array of numbers that
// read_document_bytes answers with: a 16 MiB file of every byte value, in
// megabytes of file per second.

#include <benchmark/benchmark.h>

#include <string>

#include "host/byte_array_json.h"

namespace {

constexpr std::size_t kFileBytes = 16 * 1024 * 1024;

void BM_ByteArrayJson16MiB(benchmark::State& state) {
  std::string file(kFileBytes, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 131 % 256);
  for (auto _ : state) {
    std::string json = pelr::host::byte_array_json(file);
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_ByteArrayJson16MiB)->Unit(benchmark::kMillisecond);

}  // namespace
