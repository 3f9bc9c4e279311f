/*
 * Reads a command and a file path from the environment once, then blocks the first matching call
 * by polling for that file. Without the build option the function is empty, so its caller needs no
 * condition.
 */
#include "ipc/test_hold.h"

#ifdef PELR_IPC_TEST_HOLD
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#endif

namespace pelr::ipc {

#ifdef PELR_IPC_TEST_HOLD
namespace {

struct HeldCommand {
  std::string command;
  std::filesystem::path file;
};

std::optional<HeldCommand> held_command_asked_for() {
  const char* value = std::getenv("PELLARION_TEST_HOLD_COMMAND");
  if (value == nullptr) return std::nullopt;
  const std::string_view text(value);
  // The first colon splits, so the path may contain more: "a:C:/x" gives "a" and "C:/x". An empty
  // half means no hold.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
    return std::nullopt;
  }
  return HeldCommand{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

}  // namespace

void hold_call_for_tests(std::string_view command) {
  static const std::optional<HeldCommand> asked = held_command_asked_for();
  static std::atomic<bool> taken = false;
  // The exchange comes last, so calls of other commands do not use up the single hold.
  if (!asked || command != asked->command || taken.exchange(true)) return;
  std::ofstream(asked->file).close();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // With an error code, a failed check returns false instead of throwing, which ends the wait.
  std::error_code unreadable;
  while (std::filesystem::exists(asked->file, unreadable) &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
#else
void hold_call_for_tests(std::string_view) {}
#endif

}  // namespace pelr::ipc
