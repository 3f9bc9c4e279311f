#pragma once

// A running application for the table commands' tests: a real start-up on a
// scratch data folder, a matter, documents attached with ready extractions
// (through the command actor, as extraction would record them), the fake
// model provider routed to the extraction job through the environment, and
// every notification the bus carries, collected in order.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "actors/command_messages.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/scratch_dir.h"
#include "host/data_folder.h"
#include "host/notification_json.h"
#include "support/command_caller.h"
#include "support/fake_provider.h"
#include "support/started_app.h"
#include "tabular/table_command_bodies.h"

namespace pelr::tabular::testing {

namespace fs = std::filesystem;
namespace documents = domain::documents;

using test_support::CommandCaller;

// Sets a variable for the life of the guard, restoring what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline documents::ExtractionOutcome text_outcome(std::vector<std::string> paragraphs) {
  documents::TextOutcome outcome;
  for (std::string& text : paragraphs) {
    outcome.paragraphs.push_back(
        documents::Paragraph{.page = 1,
                             .index = static_cast<std::uint32_t>(outcome.paragraphs.size()),
                             .clause_number = {},
                             .text = std::move(text)});
  }
  return outcome;
}

// One SSE text event of the Anthropic stream.
inline json::Value text_event(const std::string& text) {
  return json::Object{{"type", "content_block_delta"},
                      {"index", 0},
                      {"delta", json::Object{{"type", "text_delta"}, {"text", text}}}};
}

class TabularWorkspace : public ::testing::Test, protected CommandCaller {
 protected:
  TabularWorkspace()
      : CommandCaller(table_command_bodies(), state_),
        provider_env_("PELLARION_PROVIDER", "anthropic"),
        model_env_("PELLARION_MODEL", "test-model"),
        key_env_("ANTHROPIC_API_KEY", "sk-test"),
        base_env_("SKEIN_ANTHROPIC_BASE_URL", fake_.url("/v1")) {
    EXPECT_TRUE(host::create_data_dir(data_dir()));
    auto started = test_support::start_app(data_dir(), clock_);
    EXPECT_TRUE(started) << started.error();
    if (started) {
      state_ = std::move(started->state);
      collector_ = std::jthread([this, receiver = std::move(started->notifications)]() mutable {
        for (;;) {
          auto receipt = receiver.receive();
          if (receipt.status == base::BroadcastStatus::kClosed) return;
          if (!receipt.value) continue;
          std::lock_guard lock(events_mutex_);
          events_.push_back(host::webview_event(*receipt.value));
          events_changed_.notify_all();
        }
      });
    }
    matter_ = *actors::ask_command(
        state_->commands,
        actors::CreateMatter{.title = "Project Atlas",
                             .client = "Acme",
                             .governing_law = domain::matters::Jurisdiction::kIndia,
                             .jurisdictions = {domain::matters::Jurisdiction::kIndia}});
  }

  ~TabularWorkspace() override {
    state_.reset();  // the last sender goes, so the collector ends
  }

  const host::AppState& state() const { return *state_; }
  const Uuid& matter() const { return matter_; }

  // Attaches a document titled `title` and records `outcome` as its extraction.
  Uuid add_document(const std::string& title, std::optional<documents::ExtractionOutcome> outcome,
                    const Uuid* in_matter = nullptr) {
    auto id = actors::ask_command(
        state_->commands, actors::AttachDocument{.matter_id = in_matter ? *in_matter : matter_,
                                                 .source_path = title + ".pdf",
                                                 .title = title,
                                                 .kind = documents::DocumentKind::kPdf,
                                                 .size_bytes = 100});
    EXPECT_TRUE(id) << id.error().message();
    if (id && outcome) {
      auto done = actors::ask_command(
          state_->commands,
          actors::RecordExtraction{
              *id, documents::Extraction{
                       .page_count = 1, .outcome = std::move(*outcome), .extracted_at = {}}});
      EXPECT_TRUE(done) << done.error().message();
    }
    return id.value_or(Uuid());
  }

  Uuid add_text_document(const std::string& title, std::vector<std::string> paragraphs) {
    return add_document(title, text_outcome(std::move(paragraphs)));
  }

  // A new table of the matter; its id.
  Uuid create_table(const std::string& name) {
    auto table = json::parse(
        ok("create_table",
           json::write(json::Object{{"matterId", matter_.to_string()}, {"name", name}})));
    return *Uuid::parse(*table->get("id").as_string());
  }

  // Adds a column; its id.
  Uuid add_column(const Uuid& table_id, const std::string& name,
                  const std::string& format = "text") {
    auto column = json::parse(
        ok("add_column", json::write(json::Object{{"tableId", table_id.to_string()},
                                                  {"name", name},
                                                  {"prompt", "What is the " + name + "?"},
                                                  {"format", format}})));
    return *Uuid::parse(*column->get("id").as_string());
  }

  // {"<key>":"<id>"}
  static std::string with_id(std::string_view key, const Uuid& id) {
    return json::write(json::Object{{std::string(key), id.to_string()}});
  }

  // Scripts the reply to the call about `document`: its text, after `delay_ms`.
  void script_reply(const Uuid& document, const std::string& text, int delay_ms = 0) {
    fake_.script("POST /v1/messages",
                 json::Array{json::Object{{"match", document.to_string()},
                                          {"delay_ms", delay_ms},
                                          {"sse", json::Array{text_event(text)}}}});
  }

  // Scripts a refusal with `status` for the call about `document`.
  void script_failure(const Uuid& document, int status) {
    fake_.script(
        "POST /v1/messages",
        json::Array{json::Object{
            {"match", document.to_string()},
            {"status", status},
            {"json", json::Object{{"type", "error"},
                                  {"error", json::Object{{"type", "invalid_request_error"},
                                                         {"message", "bad document"}}}}}}});
  }

  // The notifications published so far, as the page receives them, once at
  // least `count` have arrived (the collector runs behind the publishers).
  std::vector<host::WebviewEvent> events(std::size_t count = 0) {
    std::unique_lock lock(events_mutex_);
    events_changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return events_.size() >= count; });
    return events_;
  }

  fs::path data_dir() const { return scratch_.path() / "app"; }
  fs::path scratch() const { return scratch_.path(); }

  pelr::testing::ScratchDir scratch_;
  test_support::SteppingClock clock_;
  providers::testing::FakeProvider fake_;
  ScopedEnv provider_env_, model_env_, key_env_, base_env_;
  std::shared_ptr<const host::AppState> state_;
  std::mutex events_mutex_;  // guards events_
  std::condition_variable events_changed_;
  std::vector<host::WebviewEvent> events_;
  std::jthread collector_;
  Uuid matter_;
};

}  // namespace pelr::tabular::testing
