#pragma once

// Calls command bodies as the page does: by name, with a
// JSON argument object, against the application a test fixture keeps running
// (and may restart, so the state is looked up at each call).

#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/json/arguments.h"
#include "base/json/reader.h"
#include "host/app_state.h"
#include "host/byte_array_json.h"
#include "host/command_answer.h"

namespace pelr::test_support {

// The answer of one call: the result's JSON text, or the error text.
using Answer = std::expected<std::string, std::string>;

class CommandCaller {
 public:
  // `bytes_bodies` answer with a file's bytes, which the call gives as the
  // JSON array of numbers the page receives.
  CommandCaller(std::span<const host::NamedCommand> bodies,
                const std::shared_ptr<const host::AppState>& state,
                std::span<const host::NamedBytesCommand> bytes_bodies = {})
      : bodies_(bodies), bytes_bodies_(bytes_bodies), state_(state) {}

  Answer call(std::string_view name, const std::string& args_json) const {
    auto payload = json::parse(args_json);
    EXPECT_TRUE(payload) << args_json;
    for (const host::NamedCommand& command : bodies_) {
      if (command.name != name) continue;
      Result<std::string> result = command.body(json::Arguments(name, &*payload), *state_);
      if (!result) return std::unexpected(result.error().message());
      return *result;
    }
    for (const host::NamedBytesCommand& command : bytes_bodies_) {
      if (command.name != name) continue;
      Result<std::string> result = command.body(json::Arguments(name, &*payload), *state_);
      if (!result) return std::unexpected(result.error().message());
      return host::byte_array_json(*result);
    }
    ADD_FAILURE() << "no command " << name << " among these bodies";
    return std::unexpected("");
  }

  // The call's JSON result; a failed test when it answered with an error.
  std::string ok(std::string_view name, const std::string& args_json) const {
    Answer answer = call(name, args_json);
    EXPECT_TRUE(answer) << name << " " << args_json << ": " << answer.error();
    return answer.value_or("");
  }

  // The call's error text; a failed test when it succeeded.
  std::string error(std::string_view name, const std::string& args_json) const {
    Answer answer = call(name, args_json);
    EXPECT_FALSE(answer) << name << " " << args_json << " answered " << *answer;
    return answer ? "" : answer.error();
  }

 private:
  std::span<const host::NamedCommand> bodies_;
  std::span<const host::NamedBytesCommand> bytes_bodies_;
  const std::shared_ptr<const host::AppState>& state_;
};

}  // namespace pelr::test_support
