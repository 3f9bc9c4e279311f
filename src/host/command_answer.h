#pragma once

// What the IPC faces of the command bodies share: the shape of
// a body, and turning a command's outcome into its answer, the JSON text of
// its value ("null" for none) or its error unchanged. Pure; any thread.

#include <string>
#include <string_view>
#include <utility>

#include "base/json/arguments.h"
#include "base/json/codec.h"
#include "base/result.h"
#include "host/app_state.h"

namespace pelr::host {

// Reads its arguments in its documented order, then works with the AppState
// borrowed for the call.
using CommandBody = Result<std::string> (*)(const json::Arguments& args,
                                            const host::AppState& state);

struct NamedCommand {
  std::string_view name;
  CommandBody body;
};

// A command whose value is a file's bytes: its body returns the bytes as they
// are, and the page receives them as their JSON array of numbers
// (byte_array_json.h). The shell may carry them outside the JSON reply.
struct NamedBytesCommand {
  std::string_view name;
  CommandBody body;
};

template <class T>
Result<std::string> as_json(Result<T> value) {
  if (!value) return fail(std::move(value.error()));
  return json::write(*value);
}

inline Result<std::string> as_null(Result<void> done) {
  if (!done) return fail(std::move(done.error()));
  return std::string("null");
}

}  // namespace pelr::host
