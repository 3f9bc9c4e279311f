#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace pelr::base {

// A channel for exactly one reply. The Sender is move-only and is consumed by
// send(); destroying it unsent tells the receiver that no reply will come. The
// Receiver is move-only and waits for the reply.
//
// Either end may live on any thread; each end belongs to one thread at a time.
template <class T>
class OneShot {
  struct State;

 public:
  class Sender;
  class Receiver;

  static std::pair<Sender, Receiver> open() {
    auto state = std::make_shared<State>();
    return {Sender(state), Receiver(state)};
  }

  class Sender {
   public:
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
      Sender dropped(std::move(*this));
      state_ = std::move(other.state_);
      return *this;
    }
    ~Sender() { finish(std::nullopt); }

    // Delivers the reply. False, and the value is dropped, when the receiver is
    // gone or a reply was already sent through this sender.
    bool send(T value) { return finish(std::move(value)); }

   private:
    friend class OneShot;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool finish(std::optional<T> value) {
      if (!state_) return false;
      std::shared_ptr<State> state = std::move(state_);
      std::lock_guard lock(state->mutex);
      state->done = true;
      state->ready.notify_all();
      if (!state->receiver_alive || !value) return false;
      state->value = std::move(value);
      return true;
    }

    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
      Receiver dropped(std::move(*this));
      state_ = std::move(other.state_);
      return *this;
    }
    ~Receiver() {
      if (!state_) return;
      std::optional<T> unread;
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      unread.swap(state_->value);
    }

    // Waits for the reply; nullopt when the sender was destroyed without sending
    // (or the reply was already taken by an earlier call).
    std::optional<T> receive() {
      std::unique_lock lock(state_->mutex);
      state_->ready.wait(lock, [&] { return state_->done; });
      std::optional<T> value;
      value.swap(state_->value);
      return value;
    }

   private:
    friend class OneShot;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

 private:
  struct State {
    std::mutex mutex;  // guards the fields below
    std::condition_variable ready;
    bool done = false;  // a reply was sent or the sender is gone
    bool receiver_alive = true;
    std::optional<T> value;
  };
};

}  // namespace pelr::base
