// The updater plugin's workers end before the plugin does: the bridge that
// owns it goes as the process ends, possibly while a check or a download is
// still under way.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "base/json/reader.h"
#include "shell/plugins/plugin.h"
#include "updates/release_fixture.h"

namespace pelr::shell {
namespace {

namespace fs = std::filesystem;
using updates::testing::read_file;
using updates::testing::ReleaseServer;

// A plugin as the shell makes it, asking the suite's release server.
class UpdaterPlugin : public ReleaseServer {
 protected:
  void SetUp() override {
    ReleaseServer::SetUp();
    ::setenv(
        "PELLARION_TEST_UPDATE_ROUTE",
        ("updates.test:" + std::to_string(port_) + ":127.0.0.1:" + (root_ / "tls.pem").string())
            .c_str(),
        1);
    ::setenv("PELLARION_TEST_UPDATE_KEY", public_key(key_).c_str(), 1);
    installed_ = root_ / "installed-pellarion";
    std::ofstream(installed_) << "the running build";
    serve("pellarion-9.0.0", std::string(64 * 1024, 'n'));
    fs::create_directories(served_ / "api");
    serve("api/updates", signed_manifest("pellarion-9.0.0", "9.0.0", url("/pellarion-9.0.0")));
    plugin_ = make_updater_plugin(PluginHost{
        .window = [] { return nullptr; },
        .request_restart = [] {},
        .emit = [](std::string, std::string) {},
        .program_path = installed_.string(),
    });
  }
  void TearDown() override {
    ::unsetenv("PELLARION_TEST_UPDATE_ROUTE");
    ::unsetenv("PELLARION_TEST_UPDATE_KEY");
  }

  // Calls `command`; its answer arrives in the returned future, exactly once.
  std::future<CommandOutcome> call(std::string_view command, const std::string& args = "{}") {
    auto answer = std::make_shared<std::promise<CommandOutcome>>();
    std::future<CommandOutcome> answered = answer->get_future();
    EXPECT_TRUE(plugin_->call(command, *json::parse(args),
                              [answer](CommandOutcome outcome) { answer->set_value(outcome); }));
    return answered;
  }

  static bool ready(const std::future<CommandOutcome>& answer) {
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  fs::path installed_;
  std::unique_ptr<Plugin> plugin_;
};

TEST_F(UpdaterPlugin, GoingDuringASlowCheckWaitsForItsAnswer) {
  routes(R"({"/api/updates":{"file":"api/updates","drip":{"pieces":4,"every":0.3}}})");
  std::future<CommandOutcome> answer = call("check");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_FALSE(ready(answer)) << "the check is still reading the manifest";
  plugin_.reset();
  ASSERT_TRUE(ready(answer)) << "the plugin went before its worker did";
  const CommandOutcome outcome = answer.get();
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(*json::parse(*outcome)->get("version").as_string(), "9.0.0");
}

TEST_F(UpdaterPlugin, GoingDuringADownloadStopsItAndKeepsTheInstalledCopy) {
  const CommandOutcome found = call("check").get();
  ASSERT_TRUE(found) << found.error();
  const auto rid = *json::parse(*found)->get("rid").as_u64();
  routes(R"({"/pellarion-9.0.0":{"drip":{"pieces":40,"every":0.1}}})");
  std::future<CommandOutcome> answer =
      call("download_and_install", R"({"rid":)" + std::to_string(rid) + "}");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  plugin_.reset();
  ASSERT_TRUE(ready(answer));
  EXPECT_EQ(answer.get(),
            CommandOutcome(std::unexpected("could not download the update: it was stopped")));
  EXPECT_EQ(read_file(installed_), "the running build");
}

}  // namespace
}  // namespace pelr::shell
