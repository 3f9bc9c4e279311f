#pragma once

// What the IPC faces of the command bodies share: the shape of
// a body, and turning a command's outcome into its answer, the JSON text of
// its value ("null" for none) or its error unchanged. Pure; any thread.

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/arguments.h"
#include "base/json/codec.h"
#include "base/result.h"
#include "host/app_state.h"
#include "host/startup_progress.h"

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

// A read the first screen makes, answered before the set-up ends once the
// groups of read tables it reads (`reads`) are committed (startup_progress.h),
// with the same JSON text as its command answers after the set-up. It may
// read only what those groups hold and what needs no rebuild (the key store),
// and never the AppState.
using EarlyBody = Result<std::string> (*)(const json::Arguments& args,
                                          const host::EarlyHandles& handles);

struct EarlyCommand {
  std::string_view name;
  std::span<const readmodel::TableGroup> reads;
  EarlyBody body;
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
