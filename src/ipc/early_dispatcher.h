#pragma once

// The early dispatcher: the shell offers it every call of an application
// command that arrives before the set-up has ended (shell/early_invoker.h).
//
// try_invoke(name, args_json, respond), on the main thread:
//   - a name that is none of the early commands gives false and leaves the
//     call to wait for the Dispatcher, as every write and every other read
//     does;
//   - an early command's call is taken (true): once the set-up's progress
//     says the groups of read tables it reads are committed
//     (host/startup_progress.h), its body runs as a task on the pool and
//     answers through `respond`, exactly once, with the JSON text the
//     Dispatcher's answer after the set-up would have, or its error's text
//     (run as guarded_body.h says). A call whose groups are ready already
//     starts at once.
// When the set-up fails before a taken call's groups are ready, the call is
// dropped unanswered with the progress (its Responder is destroyed): the
// launch ends with the failure report. A body that fails on a read model
// that has met damage is run once more on the file the launch makes anew,
// when it does (StartupProgress::after_repair), and answered from that run.
// Answers never touch the AppState.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/concurrency/task_pool.h"
#include "host/command_answer.h"
#include "host/startup_progress.h"
#include "shell/early_invoker.h"

namespace pelr::ipc {

class EarlyDispatcher final : public shell::EarlyInvoker {
 public:
  // `progress` is the one the set-up reports to. `pool` must outlive the
  // dispatcher and its tasks.
  EarlyDispatcher(std::vector<host::EarlyCommand> commands,
                  std::shared_ptr<host::StartupProgress> progress, base::TaskPool& pool);

  bool try_invoke(std::string_view name, std::string args_json, shell::Responder& respond) override;

 private:
  const std::vector<host::EarlyCommand> commands_;
  const std::shared_ptr<host::StartupProgress> progress_;
  base::TaskPool& pool_;
};

}  // namespace pelr::ipc
