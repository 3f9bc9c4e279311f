// The actor runtime: the bounded mailbox seen from askers, the two stop
// signals, the statistics, the two ask errors, and faults in handlers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "actors/spawn_actor.h"
#include "base/clock.h"
#include "log_capture.h"

namespace pelr::actors {
namespace {

using namespace std::chrono_literals;

const std::string kDead = "actor is dead \u2014 cannot send message";
const std::string kDropped = "actor dropped reply sender without responding";

// What the test actor does with a job.
enum class Kind {
  kEcho,    // reply the value
  kBlock,   // fire `started`, wait for `gate`, reply the value
  kSilent,  // reply nothing
  kThrow,   // throw
};

struct Job {
  using Reply = int;
  Kind kind = Kind::kEcho;
  int value = 0;
};

using Message = Request<Job>;

// Shared between the test and the actor's state.
struct Probe {
  base::StopSignal started;
  base::StopSignal gate;
  std::atomic<int> handled{0};
  std::atomic<bool> state_alive{true};
};

struct State {
  std::shared_ptr<Probe> probe;
  State(std::shared_ptr<Probe> p) : probe(std::move(p)) {}
  State(State&&) = default;
  ~State() {
    if (probe) probe->state_alive = false;
  }
};

void handle_job(State& state, Message message) {
  ++state.probe->handled;
  switch (message.payload.kind) {
    case Kind::kBlock:
      state.probe->started.fire();
      state.probe->gate.wait();
      break;
    case Kind::kSilent:
      return;
    case Kind::kThrow:
      throw std::runtime_error("the handler broke");
    case Kind::kEcho:
      break;
  }
  reply(message.reply, message.payload.value);
}

class ActorRuntime : public ::testing::Test {
 protected:
  ActorRef<Message> spawn(base::Clock& clock = base::real_clock()) {
    return spawn_actor<Message>("test", State(probe_), handle_job, clock);
  }

  // Starts an ask on its own thread; its outcome lands in `outcomes_[slot]`.
  void ask_in_background(const ActorRef<Message>& actor, Job job) {
    std::size_t slot = outcomes_.size();
    outcomes_.emplace_back(std::nullopt);
    askers_.emplace_back([this, actor, job, slot] {
      Result<int> outcome = ask(actor, job);
      std::lock_guard lock(mutex_);
      outcomes_[slot] = outcome ? std::to_string(*outcome) : outcome.error().message();
    });
  }

  // One job running and blocked on the gate, 32 queued and one more waiting
  // for room; returns once that is so.
  void fill(const ActorRef<Message>& actor) {
    ask_in_background(actor, {Kind::kBlock, 0});
    probe_->started.wait();
    for (int value = 1; value <= 33; ++value) ask_in_background(actor, {Kind::kEcho, value});
    while (actor.waiting_senders() < 1) std::this_thread::yield();
  }

  std::vector<std::string> join_askers() {
    for (auto& asker : askers_) asker.join();
    askers_.clear();
    std::vector<std::string> outcomes;
    for (auto& outcome : outcomes_) outcomes.push_back(outcome.value_or("<none>"));
    return outcomes;
  }

  std::shared_ptr<Probe> probe_ = std::make_shared<Probe>();
  std::mutex mutex_;  // guards the entries of outcomes_ while askers run
  std::vector<std::optional<std::string>> outcomes_;
  std::vector<std::thread> askers_;
};

TEST_F(ActorRuntime, AnswersAsksAndKeepsOrderPerAsker) {
  ActorRef<Message> actor = spawn();
  for (int value = 0; value < 5; ++value) {
    Result<int> answer = ask(actor, Job{Kind::kEcho, value});
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, value);
  }
  EXPECT_EQ(probe_->handled, 5);
}

TEST_F(ActorRuntime, BusyActorQueuesThirtyTwoAndTheNextSenderWaitsForASlot) {
  ActorRef<Message> actor = spawn();
  fill(actor);
  // 34 askers: the running one, 32 queued without waiting, exactly one waiting.
  EXPECT_EQ(actor.waiting_senders(), 1u);
  EXPECT_EQ(probe_->handled, 1);

  probe_->gate.fire();
  std::vector<std::string> outcomes = join_askers();
  for (int value = 0; value <= 33; ++value) EXPECT_EQ(outcomes[value], std::to_string(value));
  EXPECT_EQ(actor.waiting_senders(), 0u);
  EXPECT_EQ(actor.stats().messages_received, 34u);
}

TEST_F(ActorRuntime, ShutdownAnswersWhatIsQueuedRefusesTheRestThenEnds) {
  ActorRef<Message> actor = spawn();
  fill(actor);
  actor.shutdown();
  actor.shutdown();  // a second firing changes nothing

  // An ask begun after the firing is refused at once, although the actor is
  // still busy with its first job.
  Result<int> late = ask(actor, Job{Kind::kEcho, 99});
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message(), kDead);
  EXPECT_FALSE(actor.terminate_signal().fired());

  probe_->gate.fire();
  std::vector<std::string> outcomes = join_askers();
  int answered = 0;
  int refused = 0;
  for (const std::string& outcome : outcomes) {
    if (outcome == kDead) {
      ++refused;
    } else {
      ++answered;
    }
  }
  EXPECT_EQ(answered, 33);  // the running job and the 32 queued
  EXPECT_EQ(refused, 1);    // the one that waited for room, once the mailbox closed
  actor.ended().wait();
  EXPECT_TRUE(actor.terminate_signal().fired());
  EXPECT_FALSE(probe_->state_alive);
  EXPECT_EQ(ask(actor, Job{}).error().message(), kDead);
}

TEST_F(ActorRuntime, TerminateFinishesTheRunningJobAndDropsTheQueue) {
  ActorRef<Message> actor = spawn();
  fill(actor);
  actor.terminate();
  probe_->gate.fire();
  std::vector<std::string> outcomes = join_askers();
  EXPECT_EQ(outcomes[0], "0");  // the running job completes and is answered
  int dropped = 0;
  int refused = 0;
  for (std::size_t i = 1; i < outcomes.size(); ++i) {
    if (outcomes[i] == kDropped) ++dropped;
    if (outcomes[i] == kDead) ++refused;
  }
  EXPECT_EQ(dropped, 32);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(probe_->handled, 1);
  actor.ended().wait();
  EXPECT_EQ(ask(actor, Job{}).error().message(), kDead);
}

TEST_F(ActorRuntime, TerminateWinsWhenBothSignalsFiredBeforeTheActorWakes) {
  ActorRef<Message> actor = spawn();
  fill(actor);
  actor.shutdown();
  actor.terminate();
  probe_->gate.fire();
  std::vector<std::string> outcomes = join_askers();
  EXPECT_EQ(outcomes[0], "0");
  // Had shutdown won, the queued jobs would have been answered.
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), kDropped), 32);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), kDead), 1);
  EXPECT_EQ(probe_->handled, 1);
  actor.ended().wait();
}

TEST_F(ActorRuntime, DroppingEveryRefEndsTheActorAndFiresTerminate) {
  std::optional<ActorRef<Message>> actor = spawn();
  ASSERT_TRUE(ask(*actor, Job{Kind::kEcho, 1}));
  base::StopSignal terminate = actor->terminate_signal();
  base::StopSignal ended = actor->ended();
  actor.reset();
  ended.wait();
  EXPECT_TRUE(terminate.fired());
  EXPECT_FALSE(probe_->state_alive);
}

TEST_F(ActorRuntime, StatsCountReceiptsAndStoreAFirstMillisecondAsOne) {
  base::ManualClock clock;
  ActorRef<Message> actor = spawn(clock);
  EXPECT_EQ(actor.stats().messages_received, 0u);
  EXPECT_EQ(actor.stats().last_activity_ms, 0u);
  EXPECT_FALSE(actor.stats().busy);

  ASSERT_TRUE(ask(actor, Job{Kind::kEcho, 1}));
  EXPECT_EQ(actor.stats().messages_received, 1u);
  EXPECT_EQ(actor.stats().last_activity_ms, 1u);

  clock.advance(2500ms);
  ASSERT_TRUE(ask(actor, Job{Kind::kEcho, 2}));
  EXPECT_EQ(actor.stats().messages_received, 2u);
  EXPECT_EQ(actor.stats().last_activity_ms, 2500u);

  ask_in_background(actor, {Kind::kBlock, 3});
  probe_->started.wait();
  EXPECT_TRUE(actor.stats().busy);
  probe_->gate.fire();
  join_askers();
  while (actor.stats().busy) std::this_thread::yield();
}

TEST(ActorStats, ElapsedTimeIsWholeMillisecondsNeverZeroAndNeverNegative) {
  base::Clock::SteadyTime start{std::chrono::seconds(100)};
  struct Case {
    base::Clock::Duration after;
    std::uint64_t stored;
  };
  for (const Case& c : std::vector<Case>{
           {0ns, 1},
           {999'999ns, 1},
           {1ms, 1},
           {1'999'999ns, 1},
           {2ms, 2},
           {3s + 7ms, 3007},
           {-5s, 1},  // a clock that reads earlier than the spawn counts as 0
       }) {
    ActorStats stats(start);
    note_actor_activity(stats, start + c.after);
    EXPECT_EQ(stats.last_activity_ms, c.stored) << c.after.count();
    EXPECT_EQ(stats.messages_received, 1u);
    EXPECT_TRUE(stats.busy);
  }
}

TEST_F(ActorRuntime, AHandlerThatDoesNotReplyDropsTheReplySender) {
  ActorRef<Message> actor = spawn();
  Result<int> answer = ask(actor, Job{Kind::kSilent, 1});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(), kDropped);
  EXPECT_TRUE(answer.error().is(AskError::kReplyDropped));
}

TEST_F(ActorRuntime, AnExceptionInAHandlerIsLoggedAndTheActorGoesOn) {
  testing::LogCapture log;
  ActorRef<Message> actor = spawn();
  Result<int> answer = ask(actor, Job{Kind::kThrow, 1});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(), kDropped);

  Result<int> next = ask(actor, Job{Kind::kEcho, 2});
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, 2);

  std::vector<base::LogRecord> errors = log.records_at(base::LogLevel::kError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].target, "actors");
  EXPECT_EQ(testing::field(errors[0], "actor"), "test");
  EXPECT_EQ(testing::field(errors[0], "error"), "the handler broke");
}

}  // namespace
}  // namespace pelr::actors
