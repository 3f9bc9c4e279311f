#pragma once

// `Arguments`: the JSON arguments of one IPC command call, read key by key in
// the order the command lists them, each as its type in Dialect::kArguments.
//
//   json::Arguments args("edit_matter", &payload);   // nullptr for a raw-bytes payload
//   auto id = args.required<Uuid>("matterId");
//   if (!id) return fail(id.error());
//   auto header = args.optional<std::string>("tokenHeader");   // missing or null: none
//
// Every failure is "invalid args `{key}` for command `{command}`: {detail}",
// the detail being:
//   - "command {command} missing required key {key}" for a missing key (a
//     payload that is not an object has no keys);
//   - "command {command} expected a value for key {key} but the IPC call used
//     a bytes payload" when the call carried raw bytes;
//   - the reader's text for a value that does not read as the type
//     ("invalid type: integer `42`, expected a formatted UUID string").
// Keys the command does not ask for are never looked at. A `JsonError::kData`
// error without a place.
//
// Holds a pointer to the payload: keep the payload alive while reading.

#include <optional>
#include <string>
#include <string_view>

#include "base/json/codec.h"

namespace pelr::json {

class Arguments {
 public:
  Arguments(std::string_view command, const Value* payload)
      : command_(command), payload_(payload) {}

  template <Coded T>
  Result<T> required(std::string_view key) const {
    auto v = lookup(key, true);
    if (!v) return std::unexpected(std::move(v.error()));
    auto out = read_value<T>(**v, Dialect::kArguments);
    if (!out) return std::unexpected(wrap(key, out.error().message()));
    return out;
  }

  template <Coded T>
  Result<std::optional<T>> optional(std::string_view key) const {
    auto v = lookup(key, false);
    if (!v) return std::unexpected(std::move(v.error()));
    if (*v == nullptr) return std::optional<T>();
    auto out = read_value<std::optional<T>>(**v, Dialect::kArguments);
    if (!out) return std::unexpected(wrap(key, out.error().message()));
    return out;
  }

 private:
  // The value under `key`; nullptr for a missing optional key.
  Result<const Value*> lookup(std::string_view key, bool required) const;
  Error wrap(std::string_view key, std::string_view detail) const;

  std::string command_;
  const Value* payload_;
};

// The argument error of `command` at `key`: "invalid args `{key}` for command
// `{command}`: {detail}", a `JsonError::kData` error without a place. For
// callers that find an argument unusable before any key is read (the shell,
// when the page's message cannot be read at all).
Error invalid_args(std::string_view key, std::string_view command, std::string_view detail);

}  // namespace pelr::json
