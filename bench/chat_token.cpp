// The native cost of one streamed token: from the delta the model client
// hands over to the chat-token notification on the bus, with the bridge's
// receiver draining the bus on its own thread. The baseline in the same run
// is the bare bus send of the same notification, so the difference is the
// sink's own work (the lock, the append, the marker test, the copy).

#include <benchmark/benchmark.h>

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

// A bus whose one receiver drains it on a thread, as the event bridge does.
class DrainedBus {
 public:
  DrainedBus() {
    auto [sender, receiver] = host::open_notification_bus();
    sender_.emplace(std::move(sender));
    drain_ = std::thread([receiver = std::move(receiver)]() mutable {
      for (;;) {
        auto receipt = receiver.receive();
        if (receipt.status == pelr::base::BroadcastStatus::kClosed) return;
        if (receipt.value && std::holds_alternative<host::DataReady>(*receipt.value)) return;
      }
    });
  }
  ~DrainedBus() {
    static_cast<void>(sender_->send(host::DataReady{}));
    drain_.join();
  }
  host::NotificationSender& sender() { return *sender_; }

 private:
  std::optional<host::NotificationSender> sender_;
  std::thread drain_;
};

void BM_BareBusSend(benchmark::State& state) {
  DrainedBus bus;
  const Uuid matter = Uuid::new_v4(), message = Uuid::new_v4();
  for (auto _ : state) {
    static_cast<void>(bus.sender().send(host::ChatToken{matter, message, kDelta}));
  }
}

void BM_TokenToNotification(benchmark::State& state) {
  DrainedBus bus;
  const providers::StreamEvent delta =
      providers::MessageChunk{providers::TextContent{kDelta, std::nullopt, std::nullopt}};
  auto sink = std::make_unique<pelr::chat::TokenSink>(bus.sender(), Uuid::new_v4(), Uuid::new_v4());
  std::size_t in_reply = 0;
  for (auto _ : state) {
    sink->forward_chat_token(delta);
    // A long reply is some thousands of deltas; start a new one now and then
    // so the text stays the size of a real answer.
    if (++in_reply == 4096) {
      state.PauseTiming();
      sink = std::make_unique<pelr::chat::TokenSink>(bus.sender(), Uuid::new_v4(), Uuid::new_v4());
      in_reply = 0;
      state.ResumeTiming();
    }
  }
}

}  // namespace

BENCHMARK(BM_BareBusSend)->UseRealTime();
BENCHMARK(BM_TokenToNotification)->UseRealTime();
