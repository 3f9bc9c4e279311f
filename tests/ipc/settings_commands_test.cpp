#include <gtest/gtest.h>

#include <future>
#include <string>

#include "base/json/reader.h"
#include "base/scratch_dir.h"
#include "ipc/application_commands.h"
#include "ipc/dispatcher.h"
#include "shell/manifest.h"
#include "support/started_app.h"

namespace pelr::ipc {
namespace {

// The settings family answers through the application's dispatcher, and the
// status reports the version the application manifest declares.
TEST(SettingsCommands, AnswerThroughTheDispatcherWithTheManifestsVersion) {
  pelr::testing::ScratchDir scratch;
  ASSERT_TRUE(host::create_data_dir(scratch.path() / "app"));
  test_support::SteppingClock clock;
  auto started = test_support::start_app(scratch.path() / "app", clock);
  ASSERT_TRUE(started) << started.error();
  base::TaskPool pool;
  Dispatcher dispatcher(application_commands(), started->state, pool);

  std::promise<shell::CommandOutcome> answer;
  ASSERT_TRUE(dispatcher.invoke("get_system_status", "{}",
                                [&](shell::CommandOutcome o) { answer.set_value(std::move(o)); }));
  shell::CommandOutcome outcome = answer.get_future().get();
  ASSERT_TRUE(outcome) << outcome.error();
  auto status = json::parse(*outcome);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status->get("version").as_string(), shell::kVersion);

  const CommandTable table = application_commands();
  for (std::string_view name :
       {"get_deployment_settings", "set_model_tier", "set_provider_selection", "set_role_selection",
        "set_corpus_mode", "list_provider_key_states", "set_provider_key", "delete_provider_key",
        "list_provider_models", "reveal_logs", "list_activity"}) {
    const std::optional<std::size_t> index = find_command(name);
    ASSERT_TRUE(index) << name;
    EXPECT_TRUE(std::holds_alternative<StateBody>(table.body(*index))) << name;
  }
}

}  // namespace
}  // namespace pelr::ipc
