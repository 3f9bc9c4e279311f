#pragma once

// A running application for the chat commands' tests: a real start-up on a
// scratch data folder, the fake model provider as the conversation job's
// Anthropic endpoint (routed through PELLARION_PROVIDER / PELLARION_MODEL),
// a matter whose trusted folder holds the fixture documents, the chat and
// document commands called by name as the page calls them, and every
// notification the application publishes, collected as the bridge would.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "actors/command_messages.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/scratch_dir.h"
#include "chat/chat_command_bodies.h"
#include "documents/document_commands/document_command_bodies.h"
#include "host/data_folder.h"
#include "host/notification.h"
#include "support/command_caller.h"
#include "support/fake_provider.h"
#include "support/source_dir.h"
#include "support/started_app.h"

namespace pelr::chat::testing {

namespace fs = std::filesystem;

using providers::testing::FakeProvider;
using test_support::CommandCaller;

// Sets (or with nullopt unsets) an environment variable for one scope.
class EnvOverride {
 public:
  EnvOverride(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ~EnvOverride() {
    if (saved_) {
      setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

inline std::string fixture_bytes(const std::string& name) {
  std::ifstream file(test_support::fixtures_dir() / "documents" / name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline std::span<const host::NamedCommand> chat_and_document_bodies() {
  static const std::vector<host::NamedCommand> bodies = [] {
    std::vector<host::NamedCommand> all;
    for (const auto& b : chat_command_bodies()) all.push_back(b);
    for (const auto& b : documents::document_command_bodies()) all.push_back(b);
    return all;
  }();
  return bodies;
}

// One Anthropic stream of `deltas`, as the fake provider sends it.
inline json::Value anthropic_sse(const std::vector<std::string>& deltas,
                                 std::optional<std::string> error = std::nullopt) {
  json::Array events{
      *json::parse(R"({"type":"message_start","message":{"usage":{"input_tokens":9}}})"),
      *json::parse(
          R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})")};
  for (const std::string& d : deltas) {
    events.push_back(json::Object{{"type", "content_block_delta"},
                                  {"index", 0},
                                  {"delta", json::Object{{"type", "text_delta"}, {"text", d}}}});
  }
  if (error) {
    events.push_back(json::Object{{"type", "error"}, {"error", json::Object{{"message", *error}}}});
    return events;
  }
  events.push_back(*json::parse(R"({"type":"content_block_stop","index":0})"));
  events.push_back(*json::parse(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})"));
  events.push_back(*json::parse(R"({"type":"message_stop"})"));
  return events;
}

class ChatApp : public ::testing::Test, protected CommandCaller {
 protected:
  ChatApp() : CommandCaller(chat_and_document_bodies(), state_) {
    EXPECT_TRUE(host::create_data_dir(data_dir()));
    fs::create_directories(folder());
    auto started = test_support::start_app(data_dir(), clock_);
    EXPECT_TRUE(started) << started.error();
    if (!started) return;
    state_ = std::move(started->state);
    collector_ = std::thread(
        [this, receiver = std::move(started->notifications)]() mutable { collect(receiver); });
    matter_ = create_matter();
  }

  ~ChatApp() override {
    if (collector_.joinable()) {
      // Nothing in the application publishes this one: it tells the collector
      // to stop without waiting for every sender of the bus to go.
      host::NotificationSender stop = state_->notifications;
      static_cast<void>(stop.send(host::DataReady{}));
      collector_.join();
    }
  }

  Uuid create_matter() const {
    auto id = actors::ask_command(
        state_->commands,
        actors::CreateMatter{.title = "Lease dispute",
                             .client = "Acme",
                             .governing_law = domain::matters::Jurisdiction::kEnglandAndWales,
                             .jurisdictions = {domain::matters::Jurisdiction::kEnglandAndWales}});
    EXPECT_TRUE(id) << id.error().message();
    auto trusted = actors::ask_command(
        state_->commands,
        actors::TrustDirectory{.matter_id = id.value_or(Uuid()), .path = folder().string()});
    EXPECT_TRUE(trusted) << trusted.error().message();
    return id.value_or(Uuid());
  }

  // Copies fixture `name` into the matter's folder as `as` and attaches it;
  // extracts it too unless told not to.
  Uuid attach(const std::string& name, const std::string& as, bool extract = true) const {
    put(as, fixture_bytes(name));
    std::string id = ok("attach_document", R"({"matterId":")" + matter_.to_string() +
                                               R"(","sourcePath":")" + as + R"("})");
    Uuid document = Uuid::parse(id.substr(1, id.size() - 2)).value_or(Uuid());
    if (extract) ok("extract_document", with_id("documentId", document));
    return document;
  }

  void put(const std::string& as, const std::string& bytes) const {
    std::ofstream(folder() / as, std::ios::binary) << bytes;
  }

  static std::string with_id(std::string_view key, const Uuid& id) {
    return "{\"" + std::string(key) + "\":\"" + id.to_string() + "\"}";
  }

  std::string matter_args() const { return with_id("matterId", matter_); }

  std::string send_args(const std::string& content) const {
    json::Writer w;
    w.begin_object();
    w.key("matterId");
    w.string(matter_.to_string());
    w.key("content");
    w.string(content);
    w.end_object();
    return w.take();
  }

  // Sends `content`; the assistant message id it answers with.
  Uuid send(const std::string& content) const {
    std::string id = ok("send_chat_message", send_args(content));
    return Uuid::parse(id.size() > 2 ? id.substr(1, id.size() - 2) : id).value_or(Uuid());
  }

  void script(const json::Value& sse, int event_delay_ms = 0) {
    json::Object reply{{"sse", sse}};
    if (event_delay_ms > 0) reply.push_back({"event_delay_ms", event_delay_ms});
    fake_.script("POST /v1/messages", json::Array{reply});
  }

  // The thread as the page reads it.
  json::Value thread() const { return *json::parse(ok("get_chat_thread", matter_args())); }

  // Waits until the reply `message_id` has been announced (chat-completed or
  // chat-failed); the notifications received up to then.
  std::vector<host::Notification> until_ended(const Uuid& message_id) {
    std::unique_lock lock(mutex_);
    const bool ended = arrived_.wait_for(lock, std::chrono::seconds(30), [&] {
      for (const host::Notification& n : received_) {
        if (ended_id(n) == message_id) return true;
      }
      return false;
    });
    EXPECT_TRUE(ended) << "no end announced for " << message_id.to_string();
    return received_;
  }

  static std::optional<Uuid> ended_id(const host::Notification& n) {
    if (const auto* done = std::get_if<host::ChatCompleted>(&n)) return done->message.id;
    if (const auto* failed = std::get_if<host::ChatFailed>(&n)) return failed->message.id;
    return std::nullopt;
  }

  // The tokens of `message_id`, in arrival order.
  static std::vector<std::string> tokens_of(const std::vector<host::Notification>& all,
                                            const Uuid& message_id) {
    std::vector<std::string> tokens;
    for (const host::Notification& n : all) {
      const auto* token = std::get_if<host::ChatToken>(&n);
      if (token && token->message_id == message_id) tokens.push_back(token->token);
    }
    return tokens;
  }

  // The request bodies the fake provider received, parsed.
  std::vector<json::Value> provider_requests() const {
    std::vector<json::Value> bodies;
    for (const auto& request : fake_.requests()) bodies.push_back(*json::parse(request.body));
    return bodies;
  }

  fs::path data_dir() const { return scratch_.path() / "app"; }
  fs::path folder() const { return scratch_.path() / "matter files"; }

  pelr::testing::ScratchDir scratch_;
  FakeProvider fake_;
  EnvOverride provider_{"PELLARION_PROVIDER", "anthropic"};
  EnvOverride model_{"PELLARION_MODEL", "claude-test"};
  EnvOverride key_{"ANTHROPIC_API_KEY", "sk-ant-test"};
  EnvOverride base_url_{"SKEIN_ANTHROPIC_BASE_URL", fake_.url("/v1")};
  // Keys come from the variable above: no credential store is reachable.
  EnvOverride bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  EnvOverride display_{"DISPLAY", std::nullopt};
  test_support::SteppingClock clock_;
  std::shared_ptr<const host::AppState> state_;
  Uuid matter_;

 private:
  void collect(host::NotificationReceiver& receiver) {
    for (;;) {
      auto receipt = receiver.receive();
      if (receipt.status == base::BroadcastStatus::kClosed) return;
      if (!receipt.value) continue;
      if (std::holds_alternative<host::DataReady>(*receipt.value)) return;
      std::lock_guard lock(mutex_);
      received_.push_back(std::move(*receipt.value));
      arrived_.notify_all();
    }
  }

  std::thread collector_;
  std::mutex mutex_;  // guards received_
  std::condition_variable arrived_;
  std::vector<host::Notification> received_;
};

}  // namespace pelr::chat::testing
