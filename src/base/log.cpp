#include "base/log.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include "base/unicode.h"

namespace pelr::base {
namespace {

struct Installed {
  std::shared_ptr<LogSink> sink;
  LogFilter filter;
};

struct Registry {
  std::mutex mutex;  // guards `installed`
  std::shared_ptr<const Installed> installed;
};

// Never destroyed: actor and pool threads may still log while the process
// exits, after static destructors have run.
Registry& registry() {
  static Registry* const instance = new Registry();
  return *instance;
}

// Loggers copy the pointer under the lock and write outside it, so a slow
// sink never holds up another thread's install.
std::shared_ptr<const Installed> current() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.installed;
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint8_t> parse_level(std::string_view text) {
  static constexpr std::string_view kNames[] = {"off", "error", "warn", "info", "debug", "trace"};
  for (std::uint8_t i = 0; i < std::size(kNames); ++i) {
    const std::string_view name = kNames[i];
    if (std::ranges::equal(text, name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return i;
    }
  }
  return std::nullopt;
}

bool is_target(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':';
  });
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::kError:
      return "ERROR";
    case LogLevel::kWarn:
      return "WARN";
    case LogLevel::kInfo:
      return "INFO";
    case LogLevel::kDebug:
      return "DEBUG";
    case LogLevel::kTrace:
      return "TRACE";
  }
  return "TRACE";
}

Result<LogFilter> LogFilter::parse(std::string_view directives) {
  LogFilter filter;
  while (!directives.empty()) {
    const std::size_t comma = directives.find(',');
    const std::string_view piece = trim_blanks(directives.substr(0, comma));
    directives = comma == std::string_view::npos ? "" : directives.substr(comma + 1);
    if (piece.empty()) continue;

    const std::size_t equals = piece.find('=');
    const std::string_view target =
        equals == std::string_view::npos ? "" : trim_blanks(piece.substr(0, equals));
    const std::optional<std::uint8_t> level = parse_level(
        equals == std::string_view::npos ? piece : trim_blanks(piece.substr(equals + 1)));
    if (!level || (equals != std::string_view::npos && !is_target(target))) {
      return fail(LogFilterError::kBadDirective,
                  fmt::format("invalid log filter directive \"{}\"", piece));
    }
    filter.directives_.push_back({std::string(target), *level});
  }
  return filter;
}

bool LogFilter::enabled(std::string_view target, LogLevel level) const {
  const Directive* best = nullptr;
  for (const Directive& d : directives_) {
    if (!target.starts_with(d.target)) continue;
    // `>=` lets a later directive of the same target override an earlier one;
    // a bare level (empty target) matches everything and loses to any target.
    if (best == nullptr || d.target.size() >= best->target.size()) best = &d;
  }
  return best != nullptr && static_cast<std::uint8_t>(level) <= best->level;
}

LogFilter default_log_filter() {
  return *LogFilter::parse(kDefaultLogDirectives);
}

LogFilter log_filter_from_variable(const char* value) {
  if (value == nullptr || !is_valid_utf8(value)) return default_log_filter();
  Result<LogFilter> parsed = LogFilter::parse(value);
  return parsed ? *std::move(parsed) : default_log_filter();
}

void install_log_sink(std::shared_ptr<LogSink> sink, LogFilter filter) {
  std::shared_ptr<const Installed> next;
  if (sink) next = std::make_shared<const Installed>(Installed{std::move(sink), std::move(filter)});
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.installed.swap(next);
}

bool log_enabled(LogLevel level, std::string_view target) {
  const std::shared_ptr<const Installed> now = current();
  return now != nullptr && now->filter.enabled(target, level);
}

void log(LogLevel level, std::string_view target, std::string_view message,
         std::initializer_list<LogField> fields) {
  try {
    const std::shared_ptr<const Installed> now = current();
    if (now == nullptr || !now->filter.enabled(target, level)) return;
    const LogRecord record{UtcTime::now(), level, std::string(target), std::string(message),
                           std::vector<LogField>(fields)};
    now->sink->write(record);
  } catch (...) {
    // A record that cannot be built or written is dropped: logging must never
    // turn into a failure of the operation that logs.
  }
}

}  // namespace pelr::base
