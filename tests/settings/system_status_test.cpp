// get_system_status and reveal_logs against a running application.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "actors/command_messages.h"
#include "base/json/value.h"
#include "settings_fixture.h"

namespace pelr::settings {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::SettingsApp;

using SystemStatusCommands = SettingsApp;

std::string storage(std::string_view counts) {
  return R"({"storage":{"readable":true,)" + std::string(counts) + "}";
}

// The replies are compared as whole JSON text, so member order counts and so does absence: with no
// stored route and the routing variables cleared by the fixture, provider and model are left out
// instead of being sent empty.
TEST_F(SystemStatusCommands, AFreshInstallHoldsNothingAndIsNotReady) {
  EXPECT_EQ(ok("get_system_status", "{}"),
            R"({"storage":{"readable":true,"matters":0,"documents":0,"drafts":0,"tables":0,)"
            R"("workflows":0,"events":0},"ai":{"tier":"desktopByok","keyPresent":false,)"
            R"("ready":false,"simulated":false},"version":"0.1.0"})");
}

TEST_F(SystemStatusCommands, CountsFollowTheRecordAndEveryStoredEvent) {
  for (const char* title : {"Meridian", "Atlas"}) {
    auto id = actors::ask_command(
        state().commands,
        actors::CreateMatter{.title = title,
                             .client = "Client",
                             .governing_law = domain::matters::Jurisdiction::kIndia,
                             .jurisdictions = {domain::matters::Jurisdiction::kIndia}});
    ASSERT_TRUE(id) << id.error().message();
  }
  // Each mode change stores one event of its own. Together with the two created matters that makes
  // the 4 events expected below, while the matters count stays at 2.
  ASSERT_EQ(ok("set_corpus_mode", R"({"mode":"bringYourOwn"})"), "null");
  ASSERT_EQ(ok("set_corpus_mode", R"({"mode":"none"})"), "null");
  auto status = json::parse(ok("get_system_status", "{}"));
  ASSERT_TRUE(status);
  EXPECT_EQ(json::write(status->get("storage")),
            R"({"readable":true,"matters":2,"documents":0,"drafts":0,"tables":0,"workflows":0,)"
            R"("events":4})");

  // A read table that cannot be read: every count 0 and the database's text.
  {
    // The inner block ends the life of the pooled connection before the status is asked for again.
    auto db = state().read_pool.acquire();
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->execute("DROP TABLE drafts"));
  }
  status = json::parse(ok("get_system_status", "{}"));
  ASSERT_TRUE(status);
  const json::Value& broken = status->get("storage");
  EXPECT_EQ(broken.get("readable").as_bool(), false);
  for (const char* count : {"matters", "documents", "drafts", "tables", "workflows", "events"}) {
    // One failing table empties the whole section: matters was 2 a moment ago and its table is
    // untouched, yet it must read 0 too.
    EXPECT_EQ(broken.get(count).as_u64(), 0u) << count;
  }
  // This has to be a fatal check, since the next line dereferences the pointer.
  ASSERT_NE(broken.get("error").as_string(), nullptr);
  EXPECT_NE(broken.get("error").as_string()->find("drafts"), std::string::npos);
}

TEST_F(SystemStatusCommands, TheChatJobsRoutingKeyAndTierDecideReadiness) {
  // Asks afresh on each call, so a result reflects the environment, key store and settings of that
  // moment. A reply that does not parse gives an empty string, which matches none of the expected
  // texts.
  auto ai = [&] {
    auto status = json::parse(ok("get_system_status", "{}"));
    return status ? json::write(status->get("ai")) : std::string();
  };
  // Only the model from the environment.
  {
    ScopedEnv model("PELLARION_MODEL", "env-model");
    EXPECT_EQ(
        ai(),
        R"({"tier":"desktopByok","model":"env-model","keyPresent":false,"ready":false,"simulated":false})");
    // The name comes back spelled as in the variable, "OpenAI", and not in the lower case used by
    // stored routes. Provider and model together are still not enough for ready without a key.
    ScopedEnv provider("PELLARION_PROVIDER", "OpenAI");
    EXPECT_EQ(
        ai(),
        R"({"tier":"desktopByok","provider":"OpenAI","model":"env-model","keyPresent":false,"ready":false,"simulated":false})");
  }
  // A stored route with an empty model: ready once its key is set; the
  // model plays no part.
  ASSERT_EQ(ok("set_role_selection",
               R"({"role":"conversation","selection":{"provider":"openai","model":""}})"),
            "null");
  // Both routing variables are gone again here, so the provider comes from the stored route. Its
  // empty model is left out of the reply.
  EXPECT_EQ(
      ai(),
      R"({"tier":"desktopByok","provider":"openai","keyPresent":false,"ready":false,"simulated":false})");
  {
    // A variable that is set but empty still counts as a key being present.
    ScopedEnv key("OPENAI_API_KEY", "");
    EXPECT_EQ(
        ai(),
        R"({"tier":"desktopByok","provider":"openai","keyPresent":true,"ready":true,"simulated":false})");
  }
  // The scoped variable has ended, so from here on keyPresent can only come from the key store.
  ASSERT_TRUE(state().key_store->set("openai", "sk"));
  EXPECT_EQ(
      ai(),
      R"({"tier":"desktopByok","provider":"openai","keyPresent":true,"ready":true,"simulated":false})");
  // Provider and key stay as they were. The tier alone turns ready back to false.
  ASSERT_EQ(ok("set_model_tier", R"({"tier":"serverManagedSingle"})"), "null");
  EXPECT_EQ(
      ai(),
      R"({"tier":"serverManagedSingle","provider":"openai","keyPresent":true,"ready":false,"simulated":false})");

  // An unreadable settings actor stands for the defaults.
  state().settings.terminate();
  // Waits for the actor's end so that the next status call cannot still get an answer from it. The
  // stored route and tier then drop out of the reply, and keyPresent turns false although the
  // openai key was never removed.
  state().settings.ended().wait();
  EXPECT_EQ(ai(), R"({"tier":"desktopByok","keyPresent":false,"ready":false,"simulated":false})");
}

// reveal_logs hands the folder to the desktop's default handler for folders.
// Here that handler is a recording program of the test's own, registered in
// a private applications folder, so the test sees what GIO launched.
class RevealLogs : public SettingsApp {
 protected:
  void SetUp() override {
    // A skip or fatal failure inside the base SetUp returns only from that function, so it must be
    // checked here before going on.
    SettingsApp::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    fs::path apps = scratch_.path() / "xdg" / "applications";
    fs::create_directories(apps);
    record_ = scratch_.path() / "opened.txt";
    fs::path recorder = scratch_.path() / "record-open";
    // The script writes its first argument without a newline, which lets the test compare the text
    // exactly. The temporary stream closes at the end of the statement, so the script is complete
    // before it can be launched.
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record_.string() << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);
    std::ofstream(apps / "pelr-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string()
        << " %u\nMimeType=inode/directory;\n";
    std::ofstream(apps / "mimeapps.list")
        << "[Default Applications]\ninode/directory=pelr-recorder.desktop\n";
    // These go into env_ and not into locals because they must outlast SetUp and hold during the
    // test body.
    env_.push_back(
        std::make_unique<ScopedEnv>("XDG_DATA_HOME", (scratch_.path() / "xdg").string()));
    env_.push_back(
        std::make_unique<ScopedEnv>("XDG_DATA_DIRS", (scratch_.path() / "xdg").string()));
    // The configuration folder is searched for mimeapps.list as well, so it points at the folder
    // holding the test's own list. The user's default handlers then cannot win over the recorder.
    env_.push_back(std::make_unique<ScopedEnv>(
        "XDG_CONFIG_HOME", (scratch_.path() / "xdg" / "applications").string()));
  }

  // What the recorder received, once it ran.
  std::string opened() const {
    // The handler is a separate process and may run after the command has returned. The wait is at
    // most 100 rounds of 20 ms, about 2 seconds; if no file appears, the result is an empty string
    // and the caller's comparison fails.
    for (int i = 0; i < 100 && !fs::exists(record_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(record_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path record_;
};

TEST_F(RevealLogs, OpensOnlyAnExistingLogsFolder) {
  const fs::path logs = data_dir() / "logs";
  // The three states of the path are tried in turn: absent, a plain file, a folder. Removing a
  // path that does not exist is no error, so it does not matter whether startup made the folder.
  fs::remove_all(logs);
  EXPECT_EQ(error("reveal_logs", "{}"), "no log files have been written yet");

  std::ofstream(logs) << "not a folder";
  EXPECT_EQ(error("reveal_logs", "{}"), "could not open the log folder: not a folder");
  // This check must come before the successful call, because the record stays on disk once the
  // recorder has run.
  EXPECT_FALSE(fs::exists(record_));

  fs::remove(logs);
  fs::create_directory(logs);
  EXPECT_EQ(ok("reveal_logs", "{}"), "null");
  // A local folder may reach a handler as its path or as its file: address.
  const std::string handed = opened();
  EXPECT_TRUE(handed == logs.string() || handed == "file://" + logs.string()) << handed;
}

}  // namespace
}  // namespace pelr::settings
