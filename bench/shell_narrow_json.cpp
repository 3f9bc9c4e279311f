// The last step of a large answer on the window's thread before it becomes a
// script string: `narrow_json` over a data room's listing of 18 MiB (20,000
// documents with their paragraphs, one dash or curly quote in every 900 bytes
// or so, as extracted English text has).
//
// No goal of its own: it is part of what the page waits for on a data room's
// Documents tab. The baseline, in the same run, is the same escaping copying
// the text a byte at a time, as it first did.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "shell/narrow_json.h"

namespace {

std::string data_room_listing() {
  std::string json = "[";
  const std::string paragraph =
      R"({"page":1,"index":3,"heading":"1.1","text":"The Lessee shall keep the premises )"
      R"(in good repair and shall not assign the lease without the Lessor’s consent; )"
      R"(rent falls due on the first day of each month — without deduction."})";
  while (json.size() < 18 * 1024 * 1024) json += paragraph + ",";
  json.back() = ']';
  return json;
}

std::string narrow_byte_by_byte(std::string_view json) {
  std::string out;
  out.reserve(json.size() + json.size() / 50);
  for (std::size_t i = 0; i < json.size();) {
    if (static_cast<unsigned char>(json[i]) < 0xC4) {
      out += json[i++];
      continue;
    }
    const pelr::base::DecodedChar decoded = pelr::base::decode_utf8_at(json, i);
    i += decoded.size;
    out += "\\u";
    constexpr char kHex[] = "0123456789abcdef";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(decoded.value >> shift) & 0xF];
  }
  return out;
}

void BM_NarrowJson(benchmark::State& state) {
  const std::string json = data_room_listing();
  for (auto _ : state) benchmark::DoNotOptimize(pelr::shell::narrow_json(json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_NarrowJson)->Unit(benchmark::kMillisecond);

void BM_NarrowJsonBaselineByteByByte(benchmark::State& state) {
  const std::string json = data_room_listing();
  if (narrow_byte_by_byte(json) != pelr::shell::narrow_json(json)) {
    state.SkipWithError("the baseline does not give the same text");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(narrow_byte_by_byte(json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_NarrowJsonBaselineByteByByte)->Unit(benchmark::kMillisecond);

}  // namespace
