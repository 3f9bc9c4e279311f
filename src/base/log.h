#pragma once

// The logging facade: every subsystem logs through it; the host decides where
// the lines go.
//
// A record is a level, a target, a message and named fields:
//
//   base::log_info(base::kLogTargetPelr, "read model rebuilt from the event log at launch",
//                  {{"events_applied", applied}});
//   base::log_error(base::kLogTargetInfra, "could not store the table cell",
//                   {{"cell", cell_id.to_string()}, {"reason", error.message()}});
//
// Targets: "pelr" for the host, commands and IPC; "infra" for the store, read
// models, providers, documents and connectors; "actors"; "app_shell" for the
// shell. A filter matches targets by prefix, so a finer target such as
// "pelr_startup" falls under "pelr". Lines of any other target pass the
// default filter only from WARN up.
//
// Secrets (keys, tokens) are never passed in a message or a field: the facade
// cannot tell them from other text and hands every byte to the sink.
//
// Until the host installs a sink, every record goes nowhere, stderr included.
// The host's set-up decides what is written and where (with paths and
// addresses redacted in the log file), and a process whose log set-up failed
// logs nothing at all; a fallback to stderr would write unredacted paths of
// client documents into the user's session journal before or without that
// decision.
//
// Thread-safe: any thread may log, and install or remove the sink at any time.
// A call that began before an install may still finish on the sink it found,
// which stays alive until then; no record is split between two sinks. Logging
// never throws.

#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/utc_time.h"

namespace pelr::base {

inline constexpr std::string_view kLogTargetPelr = "pelr";
inline constexpr std::string_view kLogTargetInfra = "infra";
inline constexpr std::string_view kLogTargetActors = "actors";
inline constexpr std::string_view kLogTargetAppShell = "app_shell";

// Most severe first; a filter level lets through its own level and the ones
// before it.
enum class LogLevel : std::uint8_t { kError = 1, kWarn, kInfo, kDebug, kTrace };

// The level's name in upper case ("ERROR", "WARN", "INFO", "DEBUG", "TRACE").
std::string_view log_level_name(LogLevel level);

// One named field; the value is its text (numbers in decimal, booleans as
// true/false).
struct LogField {
  template <class Value>
  requires std::convertible_to<const Value&, std::string_view> || std::is_arithmetic_v<Value>
  LogField(std::string_view field_name, const Value& field_value) : name(field_name) {
    if constexpr (std::convertible_to<const Value&, std::string_view>) {
      value = std::string_view(field_value);
    } else {
      value = fmt::format("{}", field_value);
    }
  }

  std::string name;
  std::string value;
};

struct LogRecord {
  UtcTime time;  // when the record was made, from the system clock
  LogLevel level;
  std::string target;
  std::string message;
  std::vector<LogField> fields;
};

// Where records go. `write` may be called from several threads at once and
// must order or lock its own output; it must not log through the facade.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogRecord& record) = 0;
};

// Which records pass: a list of directives, each either "target=level", which
// applies to every target that begins with `target`, or a bare level, which
// applies to all other targets. Where several targets match, the longest
// wins; a repeated target or bare level takes its last setting. A target that
// no directive matches passes nothing.
//
// Directive syntax: directives are separated by ","; blanks around each are
// ignored and empty ones are skipped. A level is one of off, error, warn, info,
// debug, trace in any letter case ("off" lets nothing through). A target is
// made of ASCII letters, digits, "_", "-", "." and ":".
class LogFilter {
 public:
  // A filter of no directives: lets nothing through.
  LogFilter() = default;

  // Fails when any directive does not parse; the message names it.
  static Result<LogFilter> parse(std::string_view directives);

  bool enabled(std::string_view target, LogLevel level) const;

 private:
  struct Directive {
    std::string target;  // empty for a bare level
    std::uint8_t level;  // 0 = off, else a LogLevel value
  };
  std::vector<Directive> directives_;
};

enum class LogFilterError { kBadDirective };

inline constexpr std::string_view kDefaultLogDirectives =
    "pelr=info,infra=info,actors=info,app_shell=info,warn";
inline constexpr std::string_view kLogFilterVariable = "PELLARION_LOG";

LogFilter default_log_filter();

// The filter for the value of PELLARION_LOG (null when it is unset): the
// default directives when it is unset, not valid UTF-8, or holds a directive
// that does not parse; otherwise its own directives, so a set but empty value
// lets nothing through.
LogFilter log_filter_from_variable(const char* value);

// Installs `sink` behind `filter`, replacing what was installed; null removes
// the sink, after which records go nowhere again.
void install_log_sink(std::shared_ptr<LogSink> sink, LogFilter filter);

// True when a record of this level and target would reach a sink; lets a
// caller skip building costly fields.
bool log_enabled(LogLevel level, std::string_view target);

void log(LogLevel level, std::string_view target, std::string_view message,
         std::initializer_list<LogField> fields = {});

inline void log_error(std::string_view target, std::string_view message,
                      std::initializer_list<LogField> fields = {}) {
  log(LogLevel::kError, target, message, fields);
}
inline void log_warn(std::string_view target, std::string_view message,
                     std::initializer_list<LogField> fields = {}) {
  log(LogLevel::kWarn, target, message, fields);
}
inline void log_info(std::string_view target, std::string_view message,
                     std::initializer_list<LogField> fields = {}) {
  log(LogLevel::kInfo, target, message, fields);
}
inline void log_debug(std::string_view target, std::string_view message,
                      std::initializer_list<LogField> fields = {}) {
  log(LogLevel::kDebug, target, message, fields);
}
inline void log_trace(std::string_view target, std::string_view message,
                      std::initializer_list<LogField> fields = {}) {
  log(LogLevel::kTrace, target, message, fields);
}

}  // namespace pelr::base
