/*
 * Connects the mailbox to the handle() overloads: the request's type selects the overload, and its
 * result goes back through the same request's reply sender.
 */
#include "actors/command_actor.h"

#include <utility>
#include <variant>

#include "actors/command_handlers.h"
#include "actors/spawn_actor.h"

namespace pelr::actors {

void handle_command_message(CommandActorState& state, CommandMessage message) {
  // Only the payload is moved out, so request.reply is still usable once handle() returns.
  std::visit(
      [&state](auto& request) { reply(request.reply, handle(state, std::move(request.payload))); },
      message);
}

CommandActor spawn_command_actor(std::shared_ptr<const store::SqlEventStore> store,
                                 base::sqlite::Pool pool, base::Clock& clock) {
  return spawn_actor<CommandMessage>("commands",
                                     CommandActorState{std::move(store), std::move(pool), &clock},
                                     handle_command_message, clock);
}

}  // namespace pelr::actors
