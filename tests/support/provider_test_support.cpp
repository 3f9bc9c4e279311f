/*
 * Gives provider tests a clock they control, HTTP settings that use it, temporary environment
 * variables and a text form of stream events. The clock keeps one elapsed duration behind a mutex:
 * both time readings derive from it, and only sleeps and waits move it, so time stands still
 * between them. For events, std::visit picks the Describer overload for the event's type, which
 * renders it as one line.
 */
#include "support/provider_test_support.h"

#include <fmt/format.h>

#include "base/json/writer.h"

namespace pelr::providers::testing {

base::Clock::SteadyTime RecordingClock::steady_now() const {
  std::lock_guard lock(mutex_);
  return SteadyTime{} + elapsed_;
}

base::Clock::SystemTime RecordingClock::system_now() const {
  std::lock_guard lock(mutex_);
  return SystemTime{} + std::chrono::duration_cast<SystemTime::duration>(elapsed_);
}

void RecordingClock::sleep_until(SteadyTime deadline) {
  std::lock_guard lock(mutex_);
  Duration wait = deadline - (SteadyTime{} + elapsed_);
  // A deadline already passed counts as a zero wait: it is still recorded, and time never runs
  // backwards.
  if (wait < Duration::zero()) wait = Duration::zero();
  // The record is cut to whole milliseconds, so 1.5 ms is noted as 1, while time moves by the full
  // wait.
  waits_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(wait));
  elapsed_ += wait;
}

bool RecordingClock::wait_until(std::condition_variable&, std::unique_lock<std::mutex>&,
                                SteadyTime deadline, const std::function<bool()>& ready) {
  {
    std::lock_guard lock(mutex_);
    if (deadline > SteadyTime{} + elapsed_) elapsed_ = deadline - SteadyTime{};
  }
  // The mutex is released by now, so ready may read this clock without deadlocking.
  return ready();
}

std::vector<std::chrono::milliseconds> RecordingClock::waits() const {
  std::lock_guard lock(mutex_);
  return waits_;
}

HttpConfig test_http_config(base::Clock& clock, std::chrono::milliseconds timeout,
                            std::uint32_t max_retries) {
  std::chrono::milliseconds connect{2000};
  return HttpConfig{connect,     timeout, http::HttpClient::create(connect, timeout),
                    max_retries, &clock,  ReplyBounds{}};
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The old value is copied because setenv may invalidate the pointer getenv returned. An unset
  // variable leaves saved_ without a value, while an empty one is saved as empty.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

namespace {

// A dash keeps a count that was not reported apart from a reported 0.
std::string count(const std::optional<std::uint64_t>& value) {
  return value ? std::to_string(*value) : std::string("-");
}

struct Describer {
  std::string operator()(const MessageChunk& chunk) const {
    const auto* text = std::get_if<TextContent>(&chunk.content);
    return text ? fmt::format("text:{}", text->text) : std::string("chunk:not-text");
  }
  std::string operator()(const ToolCall& call) const {
    std::string line = fmt::format("tool:{}|{}|{}", call.id, call.name, json::write(call.input));
    if (call.provider_fields) line += fmt::format("|{}", json::write(*call.provider_fields));
    return line;
  }
  std::string operator()(const Usage& usage) const {
    return fmt::format("usage:{},{},{},{},{},{}", count(usage.input_tokens),
                       count(usage.output_tokens), count(usage.total_tokens),
                       count(usage.reasoning_tokens), count(usage.cache_read_tokens),
                       count(usage.cache_write_tokens));
  }
  std::string operator()(const Stop& stop) const {
    switch (stop.reason) {
      case StopReason::kCompleted:
        return "stop:completed";
      case StopReason::kOutputLimit:
        return "stop:output_limit";
      case StopReason::kRefused:
        break;
    }
    return "stop:refused";
  }
};

}  // namespace

std::string describe_event(const StreamEvent& event) {
  return std::visit(Describer{}, event);
}

}  // namespace pelr::providers::testing
