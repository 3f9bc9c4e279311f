#include "ipc/setup_hook.h"

#include <memory>
#include <utility>

#include "host/event_bridge.h"
#include "host/runtime.h"
#include "host/setup.h"
#include "ipc/application_commands.h"
#include "ipc/dispatcher.h"
#include "ipc/early_dispatcher.h"

namespace pelr::ipc {

shell::SetupHook application_setup_hook(std::string identifier) {
  return [identifier = std::move(identifier)](std::shared_ptr<shell::Emitter> emitter,
                                              shell::AnswerEarly answer_early)
             -> std::expected<std::shared_ptr<shell::Invoker>, std::string> {
    // The first screen's reads are answered as soon as what they read is
    // ready, while the rest of the set-up goes on.
    auto progress = std::make_shared<host::StartupProgress>();
    answer_early(std::make_shared<EarlyDispatcher>(early_application_commands(), progress,
                                                   host::shared_task_pool()));
    auto started = host::set_up_application(identifier, progress.get());
    if (!started) return std::unexpected(std::move(started.error()));
    // The bridge listens before the dispatcher exists, so no notification of
    // any command is published before it.
    host::start_event_bridge(std::move(started->notifications),
                             [emitter](std::string name, std::string payload) {
                               emitter->emit(std::move(name), std::move(payload));
                             });
    return std::make_shared<Dispatcher>(application_commands(), std::move(started->state),
                                        host::shared_task_pool());
  };
}

}  // namespace pelr::ipc
