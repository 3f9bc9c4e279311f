#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace pelr::shell {

// The outcome of one command: its result as JSON text (a command that returns
// nothing answers "null"), or the error text the page receives unchanged.
using CommandOutcome = std::expected<std::string, std::string>;

// Answers one call. Call it exactly once, from any thread; the shell hands the
// answer to the page on the main thread, in the order answers arrive.
using Responder = std::function<void(CommandOutcome)>;

// Answers a call whose value is a file's bytes with the bytes as they are;
// the page receives the same value as from a Responder given their JSON array
// of numbers, but the bytes reach it outside the JSON reply. Called instead
// of the call's Responder (an error still goes through the Responder), at
// most once, from any thread.
using ByteResponder = std::function<void(std::string bytes)>;

// What the shell hands every admitted call of the application's own commands
// (names without the "plugin:" prefix). The host's dispatcher implements it.
class Invoker {
 public:
  virtual ~Invoker() = default;

  // Starts the command `name` with `args_json` (the JSON text of the call's
  // argument object) and returns at once: true when a command of that name
  // exists and now owns `respond`; false when none does, and the shell then
  // answers "Command {name} not found" itself. Called on the main thread only;
  // never blocks it. A command may answer before or after this returns.
  //
  // A command whose value is a file's bytes hands them to `bytes` when it is
  // given; without it they reach `respond` as their JSON array of numbers.
  virtual bool invoke(std::string_view name, std::string args_json, Responder respond,
                      ByteResponder bytes) = 0;
  bool invoke(std::string_view name, std::string args_json, Responder respond) {
    return invoke(name, std::move(args_json), std::move(respond), nullptr);
  }
};

// Posts webview events to the application's page. The host's notification
// bridge holds one. Thread-safe: call from any thread; events reach the page's
// listeners on the main thread in the order emit was called. An event emitted
// while no page of the application is shown, or with no listener for its name,
// is dropped; nothing is replayed. When the main thread falls more than 256
// events behind, the oldest waiting event is dropped.
class Emitter {
 public:
  virtual ~Emitter() = default;
  // `payload_json` must be one JSON value (for example "\"matter\"" or an
  // object); it reaches the listener as that value.
  virtual void emit(std::string event, std::string payload_json) = 0;
};

}  // namespace pelr::shell
