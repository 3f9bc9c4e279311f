#pragma once

// A private Secret Service for tests that store keys: a session bus of its
// own with gnome-keyring on it, so no test ever touches the user's keyring.
// libsecret keeps its first bus connection for the life of the process, so
// start one keyring per test process, before the first key store call
// (ctest runs each test in a process of its own).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/provider_test_support.h"

extern char** environ;

namespace pelr::test_support {

using providers::testing::ScopedEnv;

using namespace std::chrono_literals;

inline bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    std::string_view dir = rest.substr(0, rest.find(':'));
    if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
    rest.remove_prefix(std::min(rest.size(), dir.size() + 1));
  }
  return false;
}

// A child process with optional pipes to its standard input and output.
struct Child {
  pid_t pid = -1;
  int in = -1;   // write end of its stdin, or -1
  int out = -1;  // read end of its stdout, or -1

  static Child spawn(std::vector<std::string> args, bool with_stdin, bool with_stdout) {
    Child child;
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (with_stdin && pipe2(in_pipe, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    }
    if (with_stdout && pipe2(out_pipe, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (in_pipe[0] >= 0) close(in_pipe[0]);
    if (out_pipe[1] >= 0) close(out_pipe[1]);
    child.in = in_pipe[1];
    child.out = out_pipe[0];
    return child;
  }

  // Everything the child writes until it closes its output or `limit` passes.
  std::string read_all(std::chrono::milliseconds limit) const {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd ready{out, POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline && poll(&ready, 1, 100) >= 0) {
      if (!(ready.revents & (POLLIN | POLLHUP))) continue;
      char buffer[512];
      ssize_t n = read(out, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  // The first line the child writes, within `limit`.
  std::string read_line(std::chrono::milliseconds limit) const {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd ready{out, POLLIN, 0};
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           poll(&ready, 1, 100) >= 0) {
      if (!(ready.revents & POLLIN)) continue;
      char c;
      if (read(out, &c, 1) != 1) break;
      text += c;
    }
    return text.substr(0, text.find('\n'));
  }

  void stop() {
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
    in = out = -1;
  }
};

// A session bus of its own with gnome-keyring's Secret Service on it, its
// login collection created and unlocked with a password given on standard
// input (an empty one would make the daemon prompt, which needs a display).
// Home, data and runtime folders are temporary; the environment is restored
// at the end.
class PrivateKeyring {
 public:
  PrivateKeyring() {
    char pattern[] = "/tmp/pelr-keyring-XXXXXX";
    root_ = mkdtemp(pattern);
    for (const char* sub : {"home", "data", "config", "run"}) {
      std::filesystem::create_directories(root_ / sub);
    }
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
    env_.emplace_back(std::make_unique<ScopedEnv>("HOME", (root_ / "home").string()));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", (root_ / "data").string()));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (root_ / "config").string()));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", (root_ / "run").string()));
    env_.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", std::nullopt));

    bus_ = Child::spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, false, true);
    std::string address = bus_.read_line(5s);
    if (address.empty()) {
      problem_ = "dbus-daemon printed no address";
      return;
    }
    env_.emplace_back(std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address));

    keyring_ = Child::spawn(
        {"gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"}, true, false);
    constexpr std::string_view kPassword = "test-keyring-password";
    if (write(keyring_.in, kPassword.data(), kPassword.size()) < 0) problem_ = "no stdin";
    close(keyring_.in);
    keyring_.in = -1;
    // Wait until the daemon owns the name; a call before that would have the
    // bus start another daemon, one whose collection is locked.
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
      Child query =
          Child::spawn({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                        "string:org.freedesktop.secrets"},
                       false, true);
      std::string reply = query.read_all(2s);
      waitpid(query.pid, nullptr, 0);
      close(query.out);
      if (reply.find("boolean true") != std::string::npos) return;
    }
    problem_ = "gnome-keyring-daemon did not take the Secret Service name";
  }

  ~PrivateKeyring() {
    keyring_.stop();
    bus_.stop();
    env_.clear();
    std::filesystem::remove_all(root_);
  }

  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path root_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  Child bus_;
  Child keyring_;
  std::string problem_;
};

// The first program a private keyring needs that is not installed; empty when
// all are.
inline std::string missing_tool() {
  for (const char* tool : {"dbus-daemon", "dbus-send", "gnome-keyring-daemon"}) {
    if (!on_path(tool)) return tool;
  }
  return {};
}

}  // namespace pelr::test_support
