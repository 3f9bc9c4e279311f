#pragma once

// The dispatcher: the shell hands it every call of an application command,
// and it runs the command's body as a detached task.
//
// invoke(name, args_json, respond), on the main thread:
//   - the name is looked up byte for byte among the 74 command names; a name
//     that is none of them, or whose body is not built yet (or needs the state
//     of a dispatcher made without one), gives false, and the shell answers
//     "Command {name} not found";
//   - otherwise the call becomes a task on the pool and invoke returns true at
//     once, never waiting for it.
// The task reads the call's JSON argument object, runs the body with the
// arguments (and the AppState) and answers through `respond`, exactly once:
// the body's JSON value, or its error's text unchanged (argument errors
// included, json/arguments.h). A body that throws is answered with
// "internal error in {name}: {what}" and logged at ERROR; nothing else is
// logged or retried. Calls run concurrently, in any number, and each answer
// goes to its own call in completion order. A command whose value is a
// file's bytes answers through `bytes` when the call gives it one, else with
// their JSON array of numbers. A build for tests can hold one call before
// its body runs (test_hold.h).

#include <memory>
#include <string>
#include <string_view>

#include "base/concurrency/task_pool.h"
#include "host/app_state.h"
#include "ipc/command_table.h"
#include "ipc/guarded_body.h"
#include "shell/invoker.h"

namespace pelr::ipc {

class Dispatcher final : public shell::Invoker {
 public:
  // `state` may be null only where no body needs it (tests of the bodies
  // without state). `pool` must outlive the dispatcher and its tasks.
  Dispatcher(CommandTable table, std::shared_ptr<const host::AppState> state, base::TaskPool& pool);

  using shell::Invoker::invoke;
  bool invoke(std::string_view name, std::string args_json, shell::Responder respond,
              shell::ByteResponder bytes) override;

 private:
  const std::shared_ptr<const CommandTable> table_;
  const std::shared_ptr<const host::AppState> state_;
  base::TaskPool& pool_;
};

}  // namespace pelr::ipc
