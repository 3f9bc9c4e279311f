/*
 * Starts the application in a scratch directory and sends it connector commands through a
 * dispatcher that holds the started state. The calls build on each other: the list is empty, gains
 * one connector, shows it disabled, and is empty again once it is removed. Their order therefore
 * matters.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "base/scratch_dir.h"
#include "ipc/application_commands.h"
#include "ipc/dispatcher.h"
#include "support/started_app.h"

namespace pelr::ipc {
namespace {

// The connector family answers through the application's dispatcher: its
// argument errors come before the body, its results and refusals as sent.
TEST(ConnectorCommands, AnswerThroughTheDispatcher) {
  pelr::testing::ScratchDir scratch;
  ASSERT_TRUE(host::create_data_dir(scratch.path() / "app"));
  test_support::SteppingClock clock;
  auto started = test_support::start_app(scratch.path() / "app", clock);
  ASSERT_TRUE(started) << started.error();
  base::TaskPool pool;
  Dispatcher dispatcher(application_commands(), started->state, pool);
  // Blocks until the answer arrives, so each call sees what the one before it stored. An error
  // comes back as text with "error: " in front.
  auto call = [&](std::string_view name, std::string_view args) {
    std::promise<shell::CommandOutcome> answer;
    EXPECT_TRUE(dispatcher.invoke(
        name, std::string(args), [&](shell::CommandOutcome o) { answer.set_value(std::move(o)); }));
    shell::CommandOutcome outcome = answer.get_future().get();
    return outcome ? *outcome : "error: " + outcome.error();
  };

  EXPECT_EQ(call("list_connectors", "{}"), "[]");
  EXPECT_EQ(call("add_connector", R"({"name":"dms","url":"https://dms.example/mcp"})"), "null");
  EXPECT_EQ(call("set_connector_enabled", R"({"name":"dms","enabled":false})"), "null");
  const std::string listed = call("list_connectors", "{}");
  // rfind with position 0 only tries the start of the text, so this is a prefix test. The prefix
  // stops at the token's value, which is left uncompared.
  EXPECT_EQ(listed.rfind(R"([{"name":"dms","url":"https://dms.example/mcp","enabled":false,)"
                         R"("tokenHeader":null,"origin":"added","token":)",
                         0),
            0u)
      << listed;
  // The stored name is "dms": lookup minds the case, and the refusal repeats the name as it was
  // sent.
  EXPECT_EQ(call("list_connector_tools", R"({"name":"DMS"})"), "error: no connector named 'DMS'");
  EXPECT_EQ(call("add_connector", R"({"url":"https://dms.example/mcp"})").rfind("error: ", 0), 0u);
  EXPECT_EQ(call("remove_connector", R"({"name":"dms"})"), "null");
  EXPECT_EQ(call("list_connectors", "{}"), "[]");
}

}  // namespace
}  // namespace pelr::ipc
