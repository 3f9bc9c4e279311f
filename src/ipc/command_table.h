#pragma once

// The bodies of the application's commands, one slot per name of
// command_names(). A slot stays empty until the subsystem that owns the
// command has built it; the dispatcher answers an empty slot exactly as an
// unknown name, so nothing pretends to work.
//
// A body reads its arguments in its documented order from `args`, returning
// the first argument error unchanged (json/arguments.h gives the texts), then
// does its work and returns the JSON text of its value ("null" for none) or an
// error whose message the page receives unchanged:
//
//   table.define_stateless("find_in_runs", [](const json::Arguments& args) -> CommandResult {
//     auto runs = args.required<std::vector<std::string>>("runs");
//     if (!runs) return std::unexpected(runs.error());
//     ...
//   });
//
// Most bodies take the AppState: each feature folder lists its own as
// host::NamedCommand (host/command_answer.h), and define_all fills their
// slots. The two that compute from their arguments alone take none
// (define_stateless). Bodies run on worker threads, several at once, and may
// block.
//
// Built once before the dispatcher exists, then only read: any thread.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/arguments.h"
#include "base/result.h"
#include "host/app_state.h"
#include "host/command_answer.h"
#include "ipc/command_names.h"

namespace pelr::ipc {

using CommandResult = Result<std::string>;
using StatelessBody = CommandResult (*)(const json::Arguments& args);
using StateBody = host::CommandBody;
// A body that answers with a file's bytes as they are
// (host::NamedBytesCommand).
struct BytesBody {
  host::CommandBody body;
};
// One slot of the table: empty, or a body of one of the kinds.
using CommandSlot = std::variant<std::monostate, StatelessBody, StateBody, BytesBody>;

class CommandTable {
 public:
  // Fills the slot of `name`. `name` must be one of command_names() and its
  // slot still empty; anything else is a fault of the program, which stops it.
  void define(std::string_view name, StateBody body);
  void define_stateless(std::string_view name, StatelessBody body);
  // define for each of `commands`, in order.
  void define_all(std::span<const host::NamedCommand> commands);
  // Fills the slots of commands whose value is a file's bytes.
  void define_all(std::span<const host::NamedBytesCommand> commands);

  // The body of the command at `index` of command_names() (monostate: not built).
  const CommandSlot& body(std::size_t index) const { return bodies_.at(index); }

 private:
  void fill(std::string_view name, CommandSlot body);

  std::array<CommandSlot, kCommandCount> bodies_;
};

}  // namespace pelr::ipc
