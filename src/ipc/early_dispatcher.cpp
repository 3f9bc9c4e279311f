#include "ipc/early_dispatcher.h"

#include <algorithm>
#include <utility>

#include "ipc/guarded_body.h"

namespace pelr::ipc {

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
      command->reads,
      [&pool = pool_, name = command->name, body = command->body, args_json = std::move(args_json),
       respond = std::move(respond)](const host::EarlyHandles& handles) {
        pool.spawn([name, body, args_json, respond, handles] {
          Result<std::string> answer = run_guarded(
              name, args_json, [&](const json::Arguments& args) { return body(args, handles); });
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
