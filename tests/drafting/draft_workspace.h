#pragma once

// A running application for the drafting commands' tests: a real start-up on
// a scratch data folder, a matter (governed by English law), the drafting
// commands called by name as the page calls them, and helpers to set up
// section outcomes and documents through the command actor as a run or an
// extraction would.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actors/command_messages.h"
#include "base/json/reader.h"
#include "base/scratch_dir.h"
#include "drafting/draft_command_bodies.h"
#include "host/data_folder.h"
#include "host/startup.h"
#include "support/command_caller.h"
#include "support/started_app.h"

namespace pelr::drafting::testing {

namespace fs = std::filesystem;

class DraftWorkspace : public ::testing::Test, protected test_support::CommandCaller {
 protected:
  DraftWorkspace() : CommandCaller(draft_command_bodies(), state_) {
    EXPECT_TRUE(host::create_data_dir(data_dir()));
    auto started = test_support::start_app(data_dir(), clock_);
    EXPECT_TRUE(started) << started.error();
    if (started) {
      state_ = std::move(started->state);
      bridge_.emplace(std::move(started->notifications));
    }
    auto matter = actors::ask_command(
        state_->commands,
        actors::CreateMatter{.title = "Project Atlas",
                             .client = "Acme",
                             .governing_law = domain::matters::Jurisdiction::kEnglandAndWales,
                             .jurisdictions = {domain::matters::Jurisdiction::kEnglandAndWales}});
    EXPECT_TRUE(matter) << matter.error().message();
    matter_ = matter.value_or(Uuid());
  }

  const host::AppState& state() const { return *state_; }
  const Uuid& matter() const { return matter_; }
  fs::path data_dir() const { return scratch_.path() / "app"; }
  fs::path scratch() const { return scratch_.path(); }

  static std::string quoted(std::string_view text) {
    json::Writer w;
    w.string(text);
    return w.take();
  }

  // The string value of a JSON text ("\"x\"" -> x).
  static std::string unquoted(const std::string& json_text) {
    auto value = json::parse(json_text);
    return value && value->as_string() ? std::string(*value->as_string()) : json_text;
  }

  // A new draft of the workspace's matter; its id.
  std::string create_draft(std::string_view title = "Share Purchase Agreement") const {
    auto draft = json::parse(ok("create_draft", R"({"matterId":")" + matter_.to_string() +
                                                    R"(","title":)" + quoted(title) + "}"));
    return draft ? std::string(*draft->get("id").as_string()) : "";
  }

  // A new section of `draft_id`; its id.
  std::string add_section(const std::string& draft_id, std::string_view title,
                          std::string_view brief = "Cover it.") const {
    auto section =
        json::parse(ok("add_section", R"({"draftId":")" + draft_id + R"(","title":)" +
                                          quoted(title) + R"(,"brief":)" + quoted(brief) + "}"));
    return section ? std::string(*section->get("id").as_string()) : "";
  }

  // Appends one section outcome as a run records it.
  void record(const std::string& draft_id, domain::drafting::DraftEvent event) const {
    auto done = actors::ask_command(
        state_->commands,
        actors::RecordSection{.draft_id = *Uuid::parse(draft_id), .event = std::move(event)});
    ASSERT_TRUE(done) << done.error().message();
  }

  json::Value view(const std::string& draft_id) const {
    return *json::parse(ok("get_draft_view", R"({"draftId":")" + draft_id + R"("})"));
  }

  pelr::testing::ScratchDir scratch_;
  test_support::SteppingClock clock_;
  std::shared_ptr<const host::AppState> state_;
  std::optional<host::NotificationReceiver> bridge_;  // kept so publishing finds a receiver
  Uuid matter_;
};

}  // namespace pelr::drafting::testing
