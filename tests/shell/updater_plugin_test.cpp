// The updater plugin stops its workers' requests and waits for them before it
// goes: the bridge that owns it goes as the process ends, possibly while a
// check or a download is still under way.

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
    plugin_ = make_plugin();
  }
  void TearDown() override {
    ::unsetenv("PELLARION_TEST_UPDATE_ROUTE");
    ::unsetenv("PELLARION_TEST_UPDATE_KEY");
  }

  std::unique_ptr<Plugin> make_plugin() const {
    return make_updater_plugin(PluginHost{
        .window = [] { return nullptr; },
        .request_restart = [] {},
        .emit = [](std::string, std::string) {},
        .program_path = installed_.string(),
    });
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

// The server below answers its headers, then stays silent for a minute: the
// plugin going stops the request rather than wait out the time limits (15 s),
// which would keep the process alive that long after its window closed.
TEST_F(UpdaterPlugin, GoingDuringAStalledCheckStopsIt) {
  routes(R"({"/api/updates":{"file":"api/updates","drip":{"pieces":1,"every":60}}})");
  std::future<CommandOutcome> answer = call("check");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(ready(answer)) << "the check is still reading the manifest";
  plugin_.reset();
  ASSERT_TRUE(ready(answer)) << "the plugin went before its worker did";
  EXPECT_EQ(answer.get(),
            CommandOutcome(std::unexpected(
                "the update server's answer was not readable: the request was stopped")));
}

TEST_F(UpdaterPlugin, GoingDuringADownloadStopsItAndWritesNothing) {
  struct Case {
    std::string name;
    std::string route;
  };
  for (const Case& c : std::vector<Case>{
           {"under way", R"({"/pellarion-9.0.0":{"drip":{"pieces":40,"every":0.1}}})"},
           {"stalled", R"({"/pellarion-9.0.0":{"drip":{"pieces":1,"every":60}}})"},
       }) {
    if (!plugin_) plugin_ = make_plugin();
    const CommandOutcome found = call("check").get();
    ASSERT_TRUE(found) << c.name << ": " << found.error();
    const auto rid = *json::parse(*found)->get("rid").as_u64();
    routes(c.route);
    std::future<CommandOutcome> answer =
        call("download_and_install", R"({"rid":)" + std::to_string(rid) + "}");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    plugin_.reset();
    ASSERT_TRUE(ready(answer)) << c.name;
    EXPECT_EQ(
        answer.get(),
        CommandOutcome(std::unexpected("could not download the update: the request was stopped")))
        << c.name;
    EXPECT_EQ(read_file(installed_), "the running build") << c.name;
    for (const auto& entry : fs::directory_iterator(installed_.parent_path())) {
      EXPECT_NE(entry.path().extension(), ".tmp") << c.name << ": " << entry.path();
    }
  }
}

}  // namespace
}  // namespace pelr::shell
