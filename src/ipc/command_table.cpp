/*
 * Every way of defining a command ends in fill, which finds the slot by name and stores the body
 * there once.
 */
#include "ipc/command_table.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace pelr::ipc {

void CommandTable::define(std::string_view name, StateBody body) {
  fill(name, body);
}

void CommandTable::define_stateless(std::string_view name, StatelessBody body) {
  fill(name, body);
}

void CommandTable::define_all(std::span<const host::NamedCommand> commands) {
  for (const host::NamedCommand& command : commands) define(command.name, command.body);
}

void CommandTable::define_all(std::span<const host::NamedBytesCommand> commands) {
  for (const host::NamedBytesCommand& command : commands) {
    // The wrapper keeps this apart from a StateBody in the variant, since both hold the same
    // function type.
    fill(command.name, BytesBody{command.body});
  }
}

void CommandTable::fill(std::string_view name, CommandSlot body) {
  const std::optional<std::size_t> index = find_command(name);
  // The index is tested first, so an unknown name never reaches the array.
  if (!index || !std::holds_alternative<std::monostate>(bodies_[*index])) {
    // The name is copied because a string_view need not end in the null that %s needs.
    std::fprintf(stderr, "the command \"%s\" is not a free slot of the command table\n",
                 std::string(name).c_str());
    std::abort();
  }
  bodies_[*index] = std::move(body);
}

}  // namespace pelr::ipc
