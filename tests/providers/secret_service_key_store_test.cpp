#include "providers/secret_service_key_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support.h"

extern char** environ;

namespace pelr::providers {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;

bool on_path(const std::string& program) {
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

std::string missing_tool() {
  for (const char* tool : {"dbus-daemon", "dbus-send", "gnome-keyring-daemon"}) {
    if (!on_path(tool)) return tool;
  }
  return {};
}

// One keyring per test process: libsecret keeps its first bus connection for
// the life of the process (ctest runs each test in a process of its own).
TEST(SecretServiceKeyStore, StoresReadsReplacesAndDeletesInARealKeyring) {
  if (std::string tool = missing_tool(); !tool.empty()) {
    GTEST_SKIP() << tool
                 << " is not installed (scripts/install-deps installs dbus and gnome-keyring)";
  }
  PrivateKeyring keyring;
  ASSERT_EQ(keyring.problem(), "");
  SecretServiceKeyStore store("org.pellarion.test");

  ASSERT_TRUE(store.probe()) << store.probe().error().message();
  auto missing = store.get("anthropic");
  ASSERT_TRUE(missing) << missing.error().message();
  EXPECT_EQ(*missing, std::nullopt);
  EXPECT_TRUE(store.remove("anthropic"));

  ASSERT_TRUE(store.set("anthropic", "sk-ant-1"));
  ASSERT_TRUE(store.set("anthropic", "sk-ant-2"));
  ASSERT_TRUE(store.set("mcp:Research DB", "ключ 🙂"));
  EXPECT_EQ(*store.get("anthropic"), "sk-ant-2");
  EXPECT_EQ(*store.get("mcp:Research DB"), "ключ 🙂");
  EXPECT_EQ(*SecretServiceKeyStore("org.other.app").get("anthropic"), std::nullopt);

  {
    ScopedEnv env("ANTHROPIC_API_KEY", "sk-env");
    EXPECT_EQ(*resolve_provider_key(store, "anthropic"), "sk-ant-2");
    auto state = provider_key_state(store, "anthropic");
    ASSERT_TRUE(state);
    ASSERT_TRUE(std::holds_alternative<KeySet>(*state));
    EXPECT_EQ(std::get<KeySet>(*state).source, "keychain");
  }

  ASSERT_TRUE(store.remove("anthropic"));
  EXPECT_EQ(*store.get("anthropic"), std::nullopt);
  EXPECT_EQ(*store.get("mcp:Research DB"), "ключ 🙂");

  // Entries are held to the credential limits. 1,280 UTF-16 units fit in
  // 2,560 bytes; one more does not ("😀" takes two).
  ASSERT_TRUE(store.set("openai", std::string(1280, 'k')));
  auto too_long = store.set("openai", std::string(1279, 'k') + "😀");
  ASSERT_FALSE(too_long);
  EXPECT_TRUE(too_long.error().is(KeyStoreError::kBackend));
  EXPECT_EQ(too_long.error().message().find("kkk"), std::string::npos);
  EXPECT_EQ(*store.get("openai"), std::string(1280, 'k'));

  std::string long_account(514, 'a');
  for (auto failure : {store.set(long_account, "x"), store.remove(long_account)}) {
    ASSERT_FALSE(failure);
    EXPECT_TRUE(failure.error().is(KeyStoreError::kBackend));
  }
  EXPECT_TRUE(store.set(std::string(513, 'a'), "x"));
  auto broken = store.set("gemini", "\xFF");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is(KeyStoreError::kBackend));
}

TEST(SecretServiceKeyStore, WithoutASessionBusTheStoreIsUnavailable) {
  char pattern[] = "/tmp/pelr-nobus-XXXXXX";
  std::filesystem::path empty = mkdtemp(pattern);
  {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv runtime("XDG_RUNTIME_DIR", empty.string());
    ScopedEnv key("GEMINI_API_KEY", "gm-env");
    SecretServiceKeyStore store("org.pellarion.test");

    auto probe = store.probe();
    ASSERT_FALSE(probe);
    EXPECT_TRUE(probe.error().is(KeyStoreError::kUnavailable));
    EXPECT_TRUE(probe.error().message().starts_with("key store unavailable: "));
    auto read = store.get("gemini");
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(KeyStoreError::kUnavailable));
    auto write = store.set("gemini", "k");
    ASSERT_FALSE(write);
    EXPECT_TRUE(write.error().is(KeyStoreError::kBackend));
    auto erase = store.remove("gemini");
    ASSERT_FALSE(erase);
    EXPECT_TRUE(erase.error().is(KeyStoreError::kBackend));

    EXPECT_EQ(*resolve_provider_key(store, "gemini"), "gm-env");
    auto state = provider_key_state(store, "gemini");
    ASSERT_TRUE(state);
    ASSERT_TRUE(std::holds_alternative<KeyUnavailable>(*state));
    EXPECT_EQ("key store unavailable: " + std::get<KeyUnavailable>(*state).detail,
              read.error().message());
  }
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace pelr::providers
