#include "host/startup_progress.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "base/scratch_dir.h"

namespace pelr::host {
namespace {

using readmodel::TableGroup;

constexpr std::array kRosterGroups{TableGroup::kMatters, TableGroup::kDocuments};

class StartupProgressTest : public ::testing::Test {
 protected:
  EarlyHandles handles() {
    auto pool = base::sqlite::Pool::open({.path = (scratch_.path() / "read.sqlite3").string()});
    EXPECT_TRUE(pool) << pool.error().message();
    return EarlyHandles{*pool, nullptr, nullptr, {}};
  }

  pelr::testing::ScratchDir scratch_;
  StartupProgress progress_;
};

// A read runs once the handles exist and every group it reads is committed,
// whichever comes last; one asked for when that already holds runs at once,
// on the asking thread, and may itself ask again.
TEST_F(StartupProgressTest, RunsEachReadOnceWhatItReadsIsReady) {
  int roster = 0;
  int keys = 0;
  int nested = 0;
  progress_.when_ready(kRosterGroups, [&](const EarlyHandles&) { ++roster; });
  progress_.when_ready({}, [&](const EarlyHandles&) {
    ++keys;
    progress_.when_ready({}, [&](const EarlyHandles&) { ++nested; });
  });
  progress_.committed(TableGroup::kMatters);
  EXPECT_EQ(keys, 0);  // no handles yet
  progress_.opened(handles());
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(roster, 0);
  progress_.committed(TableGroup::kChat);
  EXPECT_EQ(roster, 0);
  progress_.committed(TableGroup::kDocuments);
  EXPECT_EQ(roster, 1);
  progress_.committed(TableGroup::kDrafts);
  EXPECT_EQ(roster, 1);  // each read runs once

  bool at_once = false;
  progress_.when_ready(kRosterGroups, [&](const EarlyHandles&) { at_once = true; });
  EXPECT_TRUE(at_once);
  EXPECT_EQ(keys, 1);
}

// A failed set-up drops the reads still waiting (destroying what they hold)
// and every later one, whatever it reports afterwards.
TEST_F(StartupProgressTest, AbandonDropsWhatWaitsAndWhatComesLater) {
  progress_.opened(handles());
  progress_.committed(TableGroup::kMatters);
  auto held = std::make_shared<int>(0);
  bool ran = false;
  progress_.when_ready(kRosterGroups, [&, held](const EarlyHandles&) { ran = true; });
  EXPECT_EQ(held.use_count(), 2);
  progress_.abandon();
  EXPECT_EQ(held.use_count(), 1);
  progress_.when_ready({}, [&, held](const EarlyHandles&) { ran = true; });
  progress_.committed(TableGroup::kDocuments);
  EXPECT_FALSE(ran);
  EXPECT_EQ(held.use_count(), 1);
}

// A read that finds it needs more waits on its own thread through its
// handles: until the groups are committed, or in vain once the set-up fails.
TEST_F(StartupProgressTest, AReadWaitsForMoreGroupsThroughItsHandles) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the set-up fails" : "the set-up goes on");
    auto progress = std::make_shared<StartupProgress>();
    std::promise<bool> waited;
    std::jthread waiter;
    progress->when_ready(kRosterGroups, [&](const EarlyHandles& handles) {
      waiter = std::jthread([&, wait_for = handles.wait_for] {
        waited.set_value(wait_for(std::array{TableGroup::kTabular}));
      });
    });
    progress->opened(handles());
    progress->committed(TableGroup::kMatters);
    progress->committed(TableGroup::kDocuments);
    std::future<bool> done = waited.get_future();
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    if (fails) {
      progress->abandon();
    } else {
      progress->committed(TableGroup::kTabular);
    }
    EXPECT_EQ(done.get(), !fails);
  }
  // Handles of a progress no shared_ptr owns cannot wait.
  progress_.opened(handles());
  bool could = true;
  progress_.when_ready({}, [&](const EarlyHandles& handles) {
    could = handles.wait_for(std::array{TableGroup::kMatters});
  });
  EXPECT_FALSE(could);
}

// A launch that finds its read model damaged makes it anew: what was
// committed is forgotten, reads wait for the new file's groups, and a read
// that failed on the damaged file is handed the new file's handles.
TEST_F(StartupProgressTest, ARepairHandsTheNewFileToTheReadsThatWait) {
  auto progress = std::make_shared<StartupProgress>();
  progress->opened(handles());
  progress->committed(TableGroup::kMatters);
  progress->committed(TableGroup::kDocuments);
  EarlyHandles damaged = [&] {
    std::optional<EarlyHandles> given;
    progress->when_ready(kRosterGroups, [&](const EarlyHandles& h) { given = h; });
    return *given;
  }();
  EXPECT_EQ(damaged.generation, 0u);

  std::promise<std::optional<EarlyHandles>> retried;
  std::jthread failed_read(
      [&] { retried.set_value(progress->after_repair(kRosterGroups, damaged)); });
  std::future<std::optional<EarlyHandles>> done = retried.get_future();
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

  progress->repairing();
  int waiting_ran = 0;
  progress->when_ready(kRosterGroups, [&](const EarlyHandles& h) {
    EXPECT_EQ(h.generation, 1u);
    ++waiting_ran;
  });
  progress->opened(handles());
  progress->committed(TableGroup::kMatters);
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_EQ(waiting_ran, 0);
  progress->committed(TableGroup::kDocuments);
  std::optional<EarlyHandles> anew = done.get();
  ASSERT_TRUE(anew);
  EXPECT_EQ(anew->generation, 1u);
  EXPECT_EQ(waiting_ran, 1);

  // A read that fails on the new file gets nothing more.
  progress->settled();
  EXPECT_FALSE(progress->after_repair(kRosterGroups, *anew));
}

TEST_F(StartupProgressTest, AFailedReadGetsNothingWhenNoRepairComes) {
  for (bool abandoned : {false, true}) {
    SCOPED_TRACE(abandoned ? "the set-up fails" : "the launch settles without a repair");
    auto progress = std::make_shared<StartupProgress>();
    progress->opened(handles());
    std::optional<EarlyHandles> given;
    progress->when_ready({}, [&](const EarlyHandles& h) { given = h; });
    std::future<std::optional<EarlyHandles>> done = std::async(
        std::launch::async, [&] { return progress->after_repair(kRosterGroups, *given); });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    if (abandoned) {
      progress->abandon();
    } else {
      progress->settled();
    }
    EXPECT_FALSE(done.get());
  }
}

// The launch decides on a repair only once the reads under way have run.
TEST_F(StartupProgressTest, TheLaunchWaitsForTheReadsUnderWay) {
  progress_.read_started();
  progress_.read_started();
  std::future<void> waited = std::async(std::launch::async, [&] { progress_.wait_for_reads(); });
  progress_.read_finished();
  EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  progress_.read_finished();
  waited.get();
  progress_.wait_for_reads();  // none under way: at once
}

}  // namespace
}  // namespace pelr::host
