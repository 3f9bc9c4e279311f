// The native cost of one streamed token, measured where it arrives: from the
// moment the model client hands a delta over to the moment the bridge's
// receiver, draining the bus on its own thread, holds the chat-token
// notification. Each token is sent only once the one before it has arrived,
// so the bus (which overwrites when full) never drops one and each figure is
// one token's own latency. The baseline in the same run is the bare bus send
// of the same notification, timed the same way, so the difference is the
// sink's own work (the lock, the append, the marker test, the copy). Counter
// `lost`: notifications the receiver missed (must be 0).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "base/uuid.h"
#include "chat/chat_reply.h"
#include "host/notification.h"

namespace {

using pelr::Uuid;
namespace host = pelr::host;
namespace providers = pelr::providers;

const std::string kDelta = "the Landlord may enter ";

// A bus whose one receiver drains it on a thread, as the event bridge does,
// and notes when each chat token arrives.
class TimedBus {
 public:
  using Clock = std::chrono::steady_clock;

  TimedBus() {
    auto [sender, receiver] = host::open_notification_bus();
    sender_.emplace(std::move(sender));
    drain_ = std::thread([this, receiver = std::move(receiver)]() mutable {
      for (;;) {
        auto receipt = receiver.receive();
        if (receipt.status == pelr::base::BroadcastStatus::kClosed) return;
        lost_.fetch_add(receipt.missed, std::memory_order_relaxed);
        if (!receipt.value) continue;
        if (std::holds_alternative<host::DataReady>(*receipt.value)) return;
        if (std::holds_alternative<host::ChatToken>(*receipt.value)) {
          arrived_at_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
          arrivals_.fetch_add(1, std::memory_order_release);
          arrivals_.notify_one();
        }
      }
    });
  }
  ~TimedBus() {
    static_cast<void>(sender_->send(host::DataReady{}));
    drain_.join();
  }
  host::NotificationSender& sender() { return *sender_; }

  // Runs `send`, which must put one chat token on the bus, and returns the
  // seconds until the receiver held it.
  template <class Send>
  double time_to_arrival(Send&& send) {
    const std::uint64_t before = arrivals_.load(std::memory_order_acquire);
    const Clock::time_point start = Clock::now();
    send();
    arrivals_.wait(before, std::memory_order_acquire);
    const Clock::time_point arrived{Clock::duration(arrived_at_.load(std::memory_order_relaxed))};
    return std::chrono::duration<double>(arrived - start).count();
  }

  std::uint64_t lost() const { return lost_.load(std::memory_order_relaxed); }

 private:
  std::optional<host::NotificationSender> sender_;
  std::atomic<std::uint64_t> arrivals_{0};
  std::atomic<Clock::rep> arrived_at_{0};
  std::atomic<std::uint64_t> lost_{0};
  std::thread drain_;
};

void BM_BareBusSend(benchmark::State& state) {
  TimedBus bus;
  const Uuid matter = Uuid::new_v4(), message = Uuid::new_v4();
  for (auto _ : state) {
    state.SetIterationTime(bus.time_to_arrival([&] {
      static_cast<void>(bus.sender().send(host::ChatToken{matter, message, kDelta}));
    }));
  }
  state.counters["lost"] = static_cast<double>(bus.lost());
}

void BM_TokenToNotification(benchmark::State& state) {
  TimedBus bus;
  const providers::StreamEvent delta =
      providers::MessageChunk{providers::TextContent{kDelta, std::nullopt, std::nullopt}};
  auto sink = std::make_unique<pelr::chat::TokenSink>(bus.sender(), Uuid::new_v4(), Uuid::new_v4());
  std::size_t in_reply = 0;
  for (auto _ : state) {
    state.SetIterationTime(bus.time_to_arrival([&] { sink->forward_chat_token(delta); }));
    // A long reply is some thousands of deltas; start a new one now and then
    // so the text stays the size of a real answer.
    if (++in_reply == 4096) {
      sink = std::make_unique<pelr::chat::TokenSink>(bus.sender(), Uuid::new_v4(), Uuid::new_v4());
      in_reply = 0;
    }
  }
  state.counters["lost"] = static_cast<double>(bus.lost());
}

}  // namespace

BENCHMARK(BM_BareBusSend)->UseManualTime();
BENCHMARK(BM_TokenToNotification)->UseManualTime();
