#pragma once

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/concurrency/undelivered.h"

namespace pelr::base {

enum class BroadcastStatus {
  kReceived,  // `value` holds the next value
  kLagged,    // `missed` values were overwritten before this receiver took them
  kClosed,    // every sender is gone and nothing is left to receive
};

template <class T>
struct BroadcastReceipt {
  BroadcastStatus status;
  std::optional<T> value;
  std::uint64_t missed = 0;
};

// A channel that delivers every value to every receiver, and never makes a sender
// wait: it keeps the last `capacity` values, and a send into a full channel
// overwrites the oldest. A receiver that fell behind learns how many values it
// missed, then continues with the oldest value still kept.
//
// - Capacity is rounded up to a power of two (at least 1).
// - A send fails, handing the value back, only when no receiver exists.
// - A receiver sees the values sent after it was created (subscribe()), each as its
//   own copy; a value is released once every receiver has taken it.
//
// Sender is copyable and may be used from any thread. Receiver is move-only and
// belongs to one thread at a time. T must be copyable.
template <class T>
class Broadcast {
  struct State;

 public:
  class Sender;
  class Receiver;

  static std::pair<Sender, Receiver> open(std::size_t capacity) {
    auto state = std::make_shared<State>();
    state->slots.resize(std::bit_ceil(capacity == 0 ? std::size_t{1} : capacity));
    Receiver receiver(state, 0);
    return {Sender(std::move(state)), std::move(receiver)};
  }

  class Sender {
   public:
    Sender(const Sender& other) : state_(other.state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender other) noexcept {
      std::swap(state_, other.state_);
      return *this;
    }
    ~Sender() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      if (--state_->senders == 0) state_->changed.notify_all();
    }

    // Stores `value` for every current receiver, overwriting the oldest value
    // when the channel is full. Never waits.
    std::expected<void, Undelivered<T>> send(T value) {
      std::optional<T> overwritten;
      std::lock_guard lock(state_->mutex);
      if (state_->receivers == 0) return std::unexpected(Undelivered<T>{std::move(value)});
      Slot& slot = state_->slot(state_->tail);
      overwritten.swap(slot.value);
      slot.value = std::move(value);
      slot.remaining = state_->receivers;
      ++state_->tail;
      state_->changed.notify_all();
      return {};
    }

    // A new receiver that will see the values sent from now on.
    Receiver subscribe() const {
      std::lock_guard lock(state_->mutex);
      return Receiver(state_, state_->tail);
    }

    std::size_t capacity() const { return state_->slots.size(); }

   private:
    friend class Broadcast;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)), next_(other.next_) {}
    Receiver& operator=(Receiver&& other) noexcept {
      Receiver dropped(std::move(*this));
      state_ = std::move(other.state_);
      next_ = other.next_;
      return *this;
    }
    ~Receiver() {
      if (!state_) return;
      std::vector<T> released;
      std::lock_guard lock(state_->mutex);
      --state_->receivers;
      // Give up this receiver's claim on the values it has not taken.
      for (std::uint64_t position = std::max(next_, state_->oldest()); position < state_->tail;
           ++position) {
        Slot& slot = state_->slot(position);
        if (--slot.remaining == 0 && slot.value) {
          released.push_back(std::move(*slot.value));
          slot.value.reset();
        }
      }
    }

    // Waits for the next value. After a kLagged receipt the next call returns the
    // oldest value still kept.
    BroadcastReceipt<T> receive() {
      std::unique_lock lock(state_->mutex);
      state_->changed.wait(lock, [&] { return next_ < state_->tail || state_->senders == 0; });
      if (next_ == state_->tail) return {BroadcastStatus::kClosed, std::nullopt};
      std::uint64_t oldest = state_->oldest();
      if (next_ < oldest) {
        std::uint64_t missed = oldest - next_;
        next_ = oldest;
        return {BroadcastStatus::kLagged, std::nullopt, missed};
      }
      Slot& slot = state_->slot(next_++);
      if (--slot.remaining > 0) return {BroadcastStatus::kReceived, *slot.value};
      BroadcastReceipt<T> receipt{BroadcastStatus::kReceived, std::move(slot.value)};
      slot.value.reset();
      return receipt;
    }

   private:
    friend class Broadcast;
    Receiver(std::shared_ptr<State> state, std::uint64_t next)
        : state_(std::move(state)), next_(next) {
      ++state_->receivers;  // the caller holds the mutex or is the only owner
    }
    std::shared_ptr<State> state_;
    std::uint64_t next_;  // position of the next value this receiver takes
  };

 private:
  struct Slot {
    std::optional<T> value;
    std::size_t remaining = 0;  // receivers that have not taken `value` yet
  };

  struct State {
    std::mutex mutex;  // guards every field below
    std::condition_variable changed;
    std::vector<Slot> slots;
    std::uint64_t tail = 0;  // position of the next value to be sent
    std::size_t senders = 1;
    std::size_t receivers = 0;

    Slot& slot(std::uint64_t position) { return slots[position & (slots.size() - 1)]; }
    std::uint64_t oldest() const { return tail > slots.size() ? tail - slots.size() : 0; }
  };
};

}  // namespace pelr::base
