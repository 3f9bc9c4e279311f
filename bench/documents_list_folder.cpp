// Listing a large trusted folder: 20,000 files with names of a data room's
// shapes (mixed case, shared prefixes, some accented), as "Files in folder"
// and Attach all list them.
//
// BM_ListFolder times the whole listing (enumeration, one metadata read per
// file, name order). BM_NameOrder times putting the same entries, shuffled,
// in name order alone, so the order's share of the listing can be read off.
//
// The folder lives under PELR_BENCH_DIR when set (the disk a user's files are
// on), else the temporary folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "documents/folder/name_order.h"
#include "documents/folder/trusted_folder.h"

namespace {

namespace fs = std::filesystem;
using pelr::documents::FileEntry;

// A file name of a mixed data room; `n` makes it unique.
std::string data_room_name(int n) {
  static const char* const kStems[] = {"memo-",         "MEMO-", "Lease ",        "lease ",
                                       "\xc3\x89tude ", "NDA_",  "Board minutes "};
  static const char* const kExtensions[] = {".pdf", ".PDF", ".docx", ".xlsx"};
  std::string name = kStems[n % 7];
  name += std::to_string(100000 - n);
  name += kExtensions[n % 4];
  return name;
}

// A folder of `count` small files, removed with the object.
class LargeFolder {
 public:
  explicit LargeFolder(int count) {
    const char* base = std::getenv("PELR_BENCH_DIR");
    fs::path parent = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
    std::string pattern = (parent / "pelr-folder-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (int n = 0; n < count; ++n) std::ofstream(path_ / data_room_name(n)) << "%PDF-1.4";
  }
  LargeFolder(const LargeFolder&) = delete;
  LargeFolder& operator=(const LargeFolder&) = delete;
  ~LargeFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<FileEntry> listed(const LargeFolder& folder) {
  auto opened = pelr::documents::open_trusted_folder(folder.path().string());
  if (!opened) std::abort();
  auto entries = pelr::documents::list_trusted_folder(*opened);
  if (!entries) std::abort();
  return std::move(*entries);
}

void BM_ListFolder(benchmark::State& state) {
  const LargeFolder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(listed(folder));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListFolder)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_NameOrder(benchmark::State& state) {
  const LargeFolder folder(static_cast<int>(state.range(0)));
  const std::vector<FileEntry> entries = listed(folder);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FileEntry> shuffled = entries;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20'000));
    state.ResumeTiming();
    pelr::documents::sort_in_name_order(shuffled);
    benchmark::DoNotOptimize(shuffled);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NameOrder)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
