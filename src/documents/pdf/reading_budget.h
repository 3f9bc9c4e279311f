#pragma once

// The bounds of one document's reading as MuPDF meets them: every byte MuPDF
// allocates for the document goes through this budget's allocator, and a
// watch thread raises the abort flag MuPDF's page interpreter looks at. Used
// by MupdfDocument only.

#include <mupdf/fitz.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

#include "base/concurrency/stop_signal.h"
#include "base/error.h"
#include "documents/pdf/mupdf_document.h"
#include "documents/pdf/reading_limits.h"

namespace pelr::documents::pdf {

// The allocator refuses a request that would take the bytes held past the
// memory bound, and every request once the time bound has passed: MuPDF then
// raises its own out-of-memory error, which unwinds the call in progress.
// MuPDF may catch such an error and go on with less (a picture left out), so
// the first refusal passes the bound for good, and callers ask exceeded()
// when a call ends, whatever it returned. (MuPDF also empties its cache of
// decoded objects and tries again when a request is refused; the cache is
// kept to a quarter of the bound, so a reading that fails needed at least
// three quarters for its work.)
//
// The allocator and the counters may be used from any thread; the budget must
// outlive the MuPDF context that uses its allocator. The watch thread (only
// when there is a time bound) starts with the budget and ends with it.
class ReadingBudget {
 public:
  explicit ReadingBudget(ReadingLimits limits);
  ReadingBudget(const ReadingBudget&) = delete;
  ReadingBudget& operator=(const ReadingBudget&) = delete;
  ~ReadingBudget();

  // The hooks to pass to fz_new_context.
  const fz_alloc_context* allocator() const { return &allocator_; }

  // The cookie to run pages with, aborted when the time is up.
  fz_cookie* cookie() { return &cookie_; }

  // Counts `bytes` the caller keeps from the reading (its text) against the
  // memory bound, until the budget ends. False, and the bound counts as
  // passed, when they do not fit.
  bool hold(std::uint64_t bytes);

  // The first bound passed: kTooMuchMemory with too_much_memory_reason or
  // kTooLong with too_long_reason; none while the reading is within both.
  std::optional<Error> exceeded() const;

 private:
  enum class Bound { kNone, kMemory, kTime };

  static void* allocate(void* user, std::size_t size);
  static void* reallocate(void* user, void* old, std::size_t size);
  static void release(void* user, void* block);

  bool take(std::uint64_t bytes);
  void pass(Bound bound);

  const ReadingLimits limits_;
  fz_alloc_context allocator_;
  fz_cookie cookie_{};
  std::atomic<std::uint64_t> held_{0};
  std::atomic<Bound> passed_{Bound::kNone};
  base::StopSignal ended_;
  // Declared last: joined first, while everything it touches still lives.
  std::jthread watch_;
};

}  // namespace pelr::documents::pdf
