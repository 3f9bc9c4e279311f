#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/fuzz/mutator.h"

// Header-only for the same reason as mutator.h.

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace pelr::base::fuzz {

// The libFuzzer entry point of a target.
using Target = int (*)(const std::uint8_t* data, std::size_t size);

struct Options {
  std::string name = "fuzz";                         // the target's name, for finding files
  std::filesystem::path corpus;                      // --corpus: seeds, replayed first
  std::filesystem::path findings = "fuzz/findings";  // --findings: crashing inputs
  std::optional<double> seconds;                     // --seconds: time box of the mutation loop
  std::optional<std::uint64_t> runs;                 // --runs: most mutated executions
  std::uint64_t seed = 1;                            // --seed
  std::size_t max_size = 4096;                       // --max-len: largest generated input
  double timeout_seconds = 25;                // --timeout: one input running longer is a hang
  std::vector<std::filesystem::path> inputs;  // files to replay alone, nothing else
};

inline constexpr std::string_view kUsage =
    "usage: <target> [--corpus DIR] [--seconds N] [--runs N] [--seed N] [--max-len N]\n"
    "                [--timeout SECONDS] [--findings DIR] [FILE...]\n"
    "Replays every file of the corpus, then runs mutated inputs until the time or\n"
    "the run count is used up (10 seconds when neither is given). FILEs, when\n"
    "given, are replayed alone, for reproducing a finding.\n";

// Reads the flags; the error text names the flag at fault.
inline std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
  Options options;
  if (argc > 0) options.name = std::filesystem::path(argv[0]).filename().string();
  auto number = [&](std::string_view flag, std::string_view text, auto& out) {
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (code != std::errc() || end != text.data() + text.size() || text.empty()) {
      error = std::string(flag) + " needs a number, got \"" + std::string(text) + "\"";
      return false;
    }
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!arg.starts_with("--")) {
      options.inputs.emplace_back(arg);
      continue;
    }
    if (i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      return std::nullopt;
    }
    std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--corpus") {
      options.corpus = value;
    } else if (arg == "--findings") {
      options.findings = value;
    } else if (arg == "--seconds") {
      double seconds = 0;
      ok = number(arg, value, seconds) && seconds >= 0;
      options.seconds = seconds;
    } else if (arg == "--runs") {
      std::uint64_t runs = 0;
      ok = number(arg, value, runs);
      options.runs = runs;
    } else if (arg == "--seed") {
      ok = number(arg, value, options.seed);
    } else if (arg == "--max-len") {
      ok = number(arg, value, options.max_size);
    } else if (arg == "--timeout") {
      ok = number(arg, value, options.timeout_seconds) && options.timeout_seconds > 0;
    } else {
      error = "unknown flag " + std::string(arg);
      return std::nullopt;
    }
    if (!ok) {
      if (error.empty()) error = std::string(arg) + " needs a positive number";
      return std::nullopt;
    }
  }
  return options;
}

// What the crash handlers need, set up before any input runs, so that they only
// read memory and make system calls.
namespace detail {

struct CrashState {
  std::atomic<const std::uint8_t*> data{nullptr};
  std::atomic<std::size_t> size{0};
  std::atomic<std::int64_t> started_ns{0};  // steady time of the running input; 0 when idle
  std::atomic<bool> saved{false};
  char prefix[4096] = {};  // "<findings>/<name>-crash-"
};

inline CrashState crash_state;

inline void write_all(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe: writes the running input to "<prefix><FNV-1a hash>".
inline void save_running_input() {
  if (crash_state.saved.exchange(true)) return;
  const std::uint8_t* data = crash_state.data.load();
  std::size_t size = crash_state.size.load();
  if (data == nullptr) return;  // nothing has run yet
  std::uint64_t hash = 0xcbf29ce484222325;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3;
  char path[sizeof(crash_state.prefix) + 17];
  std::size_t length = ::strlen(crash_state.prefix);
  ::memcpy(path, crash_state.prefix, length);
  for (int shift = 60; shift >= 0; shift -= 4)
    path[length++] = "0123456789abcdef"[(hash >> shift) & 0xf];
  path[length] = '\0';
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  write_all(fd, data, size);
  ::close(fd);
  constexpr std::string_view kSaved = "\n== the crashing input is saved as ";
  write_all(STDERR_FILENO, kSaved.data(), kSaved.size());
  write_all(STDERR_FILENO, path, length);
  write_all(STDERR_FILENO, "\n", 1);
}

inline void on_signal(int signal_number) {
  save_running_input();
  // The handler was installed with SA_RESETHAND: the signal now does what it
  // would have done without us.
  ::raise(signal_number);
}

inline void on_sanitizer_death() {
  save_running_input();
}

inline void install_crash_handlers() {
  bool sanitized = &__sanitizer_set_death_callback != nullptr;
  if (sanitized) __sanitizer_set_death_callback(&on_sanitizer_death);
  struct sigaction action {};
  action.sa_handler = &on_signal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  // The sanitizers report faults themselves and then call the death callback;
  // aborts (failed checks, uncaught exceptions) they leave to the signal.
  ::sigaction(SIGABRT, &action, nullptr);
  if (!sanitized) {
    for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
      ::sigaction(signal_number, &action, nullptr);
    }
  }
}

inline std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Aborts the process (saving the input through the SIGABRT handler) when one
// input runs longer than `timeout_seconds`.
inline void start_hang_watchdog(double timeout_seconds) {
  auto limit_ns = static_cast<std::int64_t>(timeout_seconds * 1e9);
  auto period =
      std::chrono::nanoseconds(std::clamp<std::int64_t>(limit_ns / 4, 1'000'000, 100'000'000));
  std::thread([limit_ns, period] {
    for (;;) {
      std::this_thread::sleep_for(period);
      std::int64_t started = crash_state.started_ns.load();
      if (started != 0 && steady_ns() - started > limit_ns) {
        constexpr std::string_view kHang = "\n== an input ran longer than the time-out\n";
        write_all(STDERR_FILENO, kHang.data(), kHang.size());
        std::abort();
      }
    }
  }).detach();
}

inline int execute(Target target, const Bytes& input) {
  // An empty vector may have no buffer; targets get a valid pointer all the same.
  static const std::uint8_t kEmpty = 0;
  const std::uint8_t* data = input.empty() ? &kEmpty : input.data();
  crash_state.data.store(data);
  crash_state.size.store(input.size());
  crash_state.started_ns.store(steady_ns());
  int result = target(data, input.size());
  crash_state.started_ns.store(0);
  return result;
}

inline std::optional<Bytes> read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace detail

// Creates the findings folder and points the crash handlers at it.
inline bool prepare_findings(const Options& options, std::FILE* report) {
  std::error_code error;
  std::filesystem::create_directories(options.findings, error);
  if (error) {
    std::fprintf(report, "%s: cannot create %s: %s\n", options.name.c_str(),
                 options.findings.c_str(), error.message().c_str());
    return false;
  }
  std::string prefix = (options.findings / (options.name + "-crash-")).string();
  if (prefix.size() >= sizeof(detail::crash_state.prefix)) {
    std::fprintf(report, "%s: the findings path is too long\n", options.name.c_str());
    return false;
  }
  std::memcpy(detail::crash_state.prefix, prefix.c_str(), prefix.size() + 1);
  return true;
}

// Replays the corpus (or only `options.inputs`), then runs mutated inputs, and
// reports to `report`. Returns 0 when every input ran, 2 when a file or folder
// cannot be used.
inline int run(const Options& options, Target target, std::FILE* report) {
  std::error_code error;
  std::vector<std::filesystem::path> files = options.inputs;
  bool replay_only = !files.empty();
  if (!replay_only && !options.corpus.empty()) {
    std::filesystem::create_directories(options.corpus, error);
    if (error) {
      std::fprintf(report, "%s: cannot create %s: %s\n", options.name.c_str(),
                   options.corpus.c_str(), error.message().c_str());
      return 2;
    }
    for (const auto& entry : std::filesystem::directory_iterator(options.corpus, error)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
  }
  std::vector<Bytes> corpus;
  for (const auto& path : files) {
    std::optional<Bytes> input = detail::read_file(path);
    if (!input) {
      std::fprintf(report, "%s: cannot read %s\n", options.name.c_str(), path.c_str());
      return 2;
    }
    detail::execute(target, *input);
    corpus.push_back(std::move(*input));
  }
  std::fprintf(report, "%s: replayed %zu inputs\n", options.name.c_str(), corpus.size());
  if (replay_only) return 0;

  bool timed = options.seconds.has_value() || !options.runs.has_value();
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(options.seconds.value_or(10)));
  Mutator mutator(options.seed, std::move(corpus), options.max_size);
  std::uint64_t executions = 0;
  while (!options.runs || executions < *options.runs) {
    if (timed && std::chrono::steady_clock::now() >= deadline) break;
    Bytes input = mutator.next();
    detail::execute(target, input);
    ++executions;
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::fprintf(report, "%s: %llu mutated inputs in %.1f s (seed %llu), no crash\n",
               options.name.c_str(), static_cast<unsigned long long>(executions), elapsed.count(),
               static_cast<unsigned long long>(options.seed));
  return 0;
}

using Initialize = int (*)(int* argc, char*** argv);

// The whole driver, as main() runs it: parses the flags, guards the process so
// that a crashing or hanging input is saved under the findings folder before
// the process dies, calls `initialize` (may be null) and runs.
inline int drive(int argc, char** argv, Target target, Initialize initialize) {
  std::string error;
  std::optional<Options> options = parse_options(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), kUsage.data());
    return 2;
  }
  if (!prepare_findings(*options, stderr)) return 2;
  detail::install_crash_handlers();
  detail::start_hang_watchdog(options->timeout_seconds);
  if (initialize != nullptr) initialize(&argc, &argv);
  return run(*options, target, stderr);
}

}  // namespace pelr::base::fuzz
