#pragma once

// A budget of bytes that threads working at once share: each reserves its
// share before it takes the memory and gives it back when done, so that
// several large pieces of work in flight together stay within the budget
// though each is bounded only on its own.
//
//   ByteBudget::Hold hold = budget.reserve(expected_bytes);  // may wait
//   ... the work that takes the memory ...
//   // leaving the scope gives the share back
//
// A reservation waits while the shares held and its own would pass the
// budget. One larger than the whole budget waits until no share is held and
// then runs alone, so it never waits for ever as long as every holder gives
// its share back without waiting on anything a waiter holds.
//
// Thread-safe: any thread may reserve; a Hold may be given back from any
// thread.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pelr::base {

class ByteBudget {
 public:
  // A share held until the Hold is destroyed or moved from.
  class Hold {
   public:
    Hold() = default;
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

   private:
    friend class ByteBudget;
    Hold(ByteBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    void give_back();

    ByteBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  explicit ByteBudget(std::uint64_t capacity) : capacity_(capacity) {}

  // Waits until `bytes` fit beside the shares held (or, larger than the
  // whole budget, until none is held), then holds them. The budget must
  // outlive the Hold.
  [[nodiscard]] Hold reserve(std::uint64_t bytes);

 private:
  void release(std::uint64_t bytes);

  const std::uint64_t capacity_;
  std::mutex mutex_;  // guards held_
  std::condition_variable freed_;
  std::uint64_t held_ = 0;
};

}  // namespace pelr::base
