/*
 * Turns a call by name into a pool task that owns what it needs. invoke settles on the caller's
 * thread whether the command can run at all; the task then finds the same slot by index, runs its
 * body under run_guarded and passes the single result to one of two responders. Table and state
 * are shared pointers copied into each task, so a running call does not depend on the dispatcher's
 * own members.
 */
#include "ipc/dispatcher.h"

#include <utility>

#include "host/byte_array_json.h"
#include "ipc/guarded_body.h"
#include "ipc/test_hold.h"

namespace pelr::ipc {

namespace {

// Runs one call's body; no exception leaves it.
CommandResult run_body(std::string_view name, const CommandSlot& body, std::string_view args_json,
                       const host::AppState* state) {
  return run_guarded(name, args_json, [&](const json::Arguments& args) -> CommandResult {
    if (const auto* stateless = std::get_if<StatelessBody>(&body)) return (*stateless)(args);
    if (const auto* bytes = std::get_if<BytesBody>(&body)) return bytes->body(args, *state);
    return std::get<StateBody>(body)(args, *state);
  });
}

}  // namespace

Dispatcher::Dispatcher(CommandTable table, std::shared_ptr<const host::AppState> state,
                       base::TaskPool& pool)
    : table_(std::make_shared<const CommandTable>(std::move(table))),
      state_(std::move(state)),
      pool_(pool) {}

bool Dispatcher::invoke(std::string_view name, std::string args_json, shell::Responder respond,
                        shell::ByteResponder bytes) {
  const std::optional<std::size_t> index = find_command(name);
  if (!index) return false;
  const CommandSlot& body = table_->body(*index);
  // Both refusals must come before the spawn: run_body dereferences the state for the two kinds
  // that take it, and its last std::get would throw on an empty slot.
  if (std::holds_alternative<std::monostate>(body) ||
      (!std::holds_alternative<StatelessBody>(body) && state_ == nullptr)) {
    return false;
  }
  // The name is taken from the command list, so the task keeps no view of the caller's text.
  pool_.spawn([name = command_names()[*index], index = *index, table = table_, state = state_,
               args_json = std::move(args_json), respond = std::move(respond),
               bytes = std::move(bytes)] {
    hold_call_for_tests(name);
    const CommandSlot& slot = table->body(index);
    CommandResult result = run_body(name, slot, args_json, state.get());
    if (!result) {
      respond(std::unexpected(result.error().message()));
    } else if (!std::holds_alternative<BytesBody>(slot)) {
      // Only a BytesBody returns raw bytes; the other kinds already return JSON text and use
      // `respond` even when `bytes` was given.
      respond(std::move(*result));
    } else if (bytes) {
      bytes(std::move(*result));
    } else {
      respond(host::byte_array_json(*result));
    }
  });
  return true;
}

}  // namespace pelr::ipc
