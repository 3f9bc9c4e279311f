#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/concurrency/stop_signal.h"
#include "base/concurrency/undelivered.h"

namespace pelr::base {

enum class ReceiveStatus {
  kReceived,  // `value` holds the next message
  kEnded,     // the mailbox is closed and empty: nothing will ever arrive
  kStopped,   // one of the stop signals passed to receive_unless has fired
};

template <class T>
struct Receipt {
  ReceiveStatus status;
  std::optional<T> value;
};

// A bounded first-in, first-out queue with any number of senders and one
// receiver, for handing requests to a thread that owns some state.
//
// - At most `capacity` messages wait in the queue; a message leaves it when the
//   receiver takes it. A sender to a full mailbox waits, without time limit, and
//   waiting senders are served in the order in which they started to send.
// - The mailbox closes when the receiver calls close() or is destroyed, or when
//   the last Sender is destroyed. A send to a closed mailbox, or one waiting when
//   it closes, fails and hands the message back. Messages already queued are still
//   received after close(); destroying the Receiver discards them instead.
// - The mailbox has ended once it is closed and empty.
//
// Sender is copyable and may be used from any thread. Receiver is move-only and
// belongs to one thread at a time.
template <class T>
class Mailbox {
  struct State;

 public:
  class Sender;
  class Receiver;

  // `capacity` of 0 is treated as 1.
  static std::pair<Sender, Receiver> open(std::size_t capacity) {
    auto state = std::make_shared<State>();
    state->capacity = capacity == 0 ? 1 : capacity;
    return {Sender(state), Receiver(state)};
  }

  class Sender {
   public:
    Sender(const Sender& other) : state_(other.state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(Sender other) noexcept {
      std::swap(state_, other.state_);
      return *this;
    }
    ~Sender() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      if (--state_->senders == 0) {
        state_->closed = true;
        state_->readable.notify_all();
      }
    }

    // Queues `message`, waiting while the mailbox is full. Fails, returning the
    // message, when the mailbox is closed or closes while this call waits.
    std::expected<void, Undelivered<T>> send(T message) {
      std::unique_lock lock(state_->mutex);
      if (!state_->closed &&
          (!state_->waiting.empty() || state_->queue.size() >= state_->capacity)) {
        // Wait in line: only the first waiting sender is woken when room appears.
        std::condition_variable my_turn;
        state_->waiting.push_back(&my_turn);
        my_turn.wait(lock, [&] {
          return state_->closed ||
                 (state_->waiting.front() == &my_turn && state_->queue.size() < state_->capacity);
        });
        std::erase(state_->waiting, &my_turn);
        state_->wake_first_sender();
      }
      if (state_->closed) return std::unexpected(Undelivered<T>{std::move(message)});
      state_->queue.push_back(std::move(message));
      state_->readable.notify_one();
      return {};
    }

    // Whether the mailbox is closed (sends will fail).
    bool closed() const {
      std::lock_guard lock(state_->mutex);
      return state_->closed;
    }

    // Senders blocked on a full mailbox right now; for tests and diagnostics.
    std::size_t waiting_senders() const {
      std::lock_guard lock(state_->mutex);
      return state_->waiting.size();
    }

   private:
    friend class Mailbox;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
      Receiver discarded(std::move(*this));
      state_ = std::move(other.state_);
      return *this;
    }
    ~Receiver() {
      if (!state_) return;
      std::deque<T> discarded;
      {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        discarded.swap(state_->queue);
        state_->wake_all_senders();
      }
      // Destroyed outside the lock: a message's destructor may wake other threads.
    }

    // Waits for the next message; nullopt once the mailbox has ended.
    std::optional<T> receive() { return receive_unless({}).value; }

    // Waits for the next message, the end of the mailbox, or the firing of any of
    // `stops` (null entries are ignored). A fired signal wins over a queued
    // message, so stopping never waits behind the queue.
    Receipt<T> receive_unless(std::initializer_list<const StopSignal*> stops) {
      std::vector<StopSignal::Subscription> subscriptions;
      subscriptions.reserve(stops.size());
      for (const StopSignal* stop : stops) {
        if (stop == nullptr) continue;
        subscriptions.push_back(stop->on_fire([state = state_.get()] {
          std::lock_guard lock(state->mutex);
          state->readable.notify_all();
        }));
      }
      auto stopped = [&] {
        for (const StopSignal* stop : stops) {
          if (stop != nullptr && stop->fired()) return true;
        }
        return false;
      };
      std::unique_lock lock(state_->mutex);
      state_->readable.wait(lock,
                            [&] { return stopped() || !state_->queue.empty() || state_->closed; });
      if (stopped()) return {ReceiveStatus::kStopped, std::nullopt};
      if (state_->queue.empty()) return {ReceiveStatus::kEnded, std::nullopt};
      Receipt<T> receipt{ReceiveStatus::kReceived, std::move(state_->queue.front())};
      state_->queue.pop_front();
      state_->wake_first_sender();
      return receipt;
    }

    // Refuses further sends (waiting senders fail); queued messages stay receivable.
    void close() {
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
      state_->wake_all_senders();
    }

    // Messages waiting in the queue right now.
    std::size_t queued() const {
      std::lock_guard lock(state_->mutex);
      return state_->queue.size();
    }

   private:
    friend class Mailbox;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

 private:
  struct State {
    void wake_first_sender() {
      if (!waiting.empty()) waiting.front()->notify_one();
    }
    void wake_all_senders() {
      for (std::condition_variable* sender : waiting) sender->notify_one();
    }

    std::mutex mutex;  // guards every field below
    std::condition_variable readable;
    std::deque<T> queue;
    std::size_t capacity = 1;
    std::size_t senders = 1;
    bool closed = false;
    // Senders waiting for room, in arrival order; each waits on its own
    // condition variable, which lives on its stack while it is listed here.
    std::deque<std::condition_variable*> waiting;
  };
};

}  // namespace pelr::base
