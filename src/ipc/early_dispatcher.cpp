#include "ipc/early_dispatcher.h"

#include <algorithm>
#include <utility>

#include "ipc/guarded_body.h"

namespace pelr::ipc {

namespace {

// An early read's body from the moment it is handed to the pool until it
// has run (or its task is dropped unrun).
class RunningRead {
 public:
  explicit RunningRead(std::weak_ptr<host::StartupProgress> progress)
      : progress_(std::move(progress)) {
    if (auto held = progress_.lock()) held->read_started();
  }
  ~RunningRead() {
    if (auto held = progress_.lock()) held->read_finished();
  }
  RunningRead(const RunningRead&) = delete;
  RunningRead& operator=(const RunningRead&) = delete;

 private:
  std::weak_ptr<host::StartupProgress> progress_;
};

}  // namespace

EarlyDispatcher::EarlyDispatcher(std::vector<host::EarlyCommand> commands,
                                 std::shared_ptr<host::StartupProgress> progress,
                                 base::TaskPool& pool)
    : commands_(std::move(commands)), progress_(std::move(progress)), pool_(pool) {}

bool EarlyDispatcher::try_invoke(std::string_view name, std::string args_json,
                                 shell::Responder& respond) {
  auto command = std::ranges::find(commands_, name, &host::EarlyCommand::name);
  if (command == commands_.end()) return false;
  // The readiness arrives on the set-up's threads: the body goes to the pool
  // so that neither the rebuild nor the main thread waits for it.
  progress_->when_ready(
      command->reads, [&pool = pool_, progress = std::weak_ptr(progress_), reads = command->reads,
                       name = command->name, body = command->body, args_json = std::move(args_json),
                       respond = std::move(respond)](const host::EarlyHandles& handles) {
        pool.spawn([progress, reads, name, body, args_json, respond, handles,
                    running = std::make_shared<RunningRead>(progress)]() mutable {
          auto run = [&](const host::EarlyHandles& with) {
            return run_guarded(name, args_json,
                               [&](const json::Arguments& args) { return body(args, with); });
          };
          Result<std::string> answer = run(handles);
          running.reset();
          // A read model found damaged at launch is made anew before the
          // launch ends: the read is answered from the new one.
          if (!answer && handles.read_pool.damage().found()) {
            if (auto held = progress.lock()) {
              std::optional<host::EarlyHandles> repaired = held->after_repair(reads, handles);
              held.reset();
              if (repaired) answer = run(*repaired);
            }
          }
          if (answer) {
            respond(std::move(*answer));
          } else {
            respond(std::unexpected(answer.error().message()));
          }
        });
      });
  return true;
}

}  // namespace pelr::ipc
