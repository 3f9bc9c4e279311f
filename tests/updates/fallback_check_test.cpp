// The plain update check against a loopback HTTPS release server.

#include "updates/fallback_check.h"

#include <gtest/gtest.h>

#include "release_fixture.h"

namespace pelr::updates {
namespace {

using testing::ReleaseServer;
using FallbackCheck = ReleaseServer;

std::string answer(const UpdateConfig& config) {
  auto update = check_update_fallback(config);
  if (!update) return "error: " + update.error().message();
  return fallback_update_json(*update);
}

std::string manifest(std::string_view version,
                     std::string_view platforms = R"({"linux-x86_64":{"url":"https://dl.test/p"}})",
                     std::string_view extra = "") {
  return R"({"version":")" + std::string(version) + R"(","platforms":)" + std::string(platforms) +
         std::string(extra) + "}";
}

TEST_F(FallbackCheck, DecidesFromTheManifest) {
  struct Case {
    std::string_view name;
    std::string manifest;
    std::string running;
    std::string expected;
  };
  const std::string newer =
      R"({"version":"0.2.0","downloadUrl":"https://dl.test/p","notes":null,"signatureUnavailable":true})";
  for (
      const Case& c : {
          Case{"newer, written with v", manifest("v0.2.0"), "0.1.0", newer},
          Case{
              "notes are passed on",
              manifest("0.2.0", R"({"linux-x86_64":{"url":"https://dl.test/p"}})",
                       R"(,"notes":"Faster.")"),
              "0.1.0",
              R"({"version":"0.2.0","downloadUrl":"https://dl.test/p","notes":"Faster.","signatureUnavailable":true})"},
          Case{"equal", manifest("0.1.0"), "0.1.0", "null"},
          Case{
              "running a pre-release of it is older", manifest("0.1.0"), "0.1.0-rc.1",
              R"({"version":"0.1.0","downloadUrl":"https://dl.test/p","notes":null,"signatureUnavailable":true})"},
          Case{"equal to a running pre-release", manifest("0.1.0-rc.1"), "0.1.0-rc.1", "null"},
          Case{
              "build metadata breaks the tie", manifest("0.1.0+2"), "0.1.0",
              R"({"version":"0.1.0+2","downloadUrl":"https://dl.test/p","notes":null,"signatureUnavailable":true})"},
          Case{"older", manifest("0.0.9"), "0.1.0", "null"},
          Case{"major and minor only", manifest("0.2"), "0.1.0", "null"},
          Case{"no entry for this platform",
               manifest("0.2.0", R"({"windows-x86_64":{"url":"https://dl.test/w"}})"), "0.1.0",
               "null"},
          Case{"a plain http download",
               manifest("0.2.0", R"({"linux-x86_64":{"url":"http://dl.test/p"}})"), "0.1.0",
               "null"},
          Case{"running version unreadable", manifest("0.2.0"), "dev", "null"},
          Case{"version not text", R"({"version":2})", "0.1.0", "null"},
      }) {
    serve("api", c.manifest);
    EXPECT_EQ(answer(config({"/api"}, c.running)), c.expected) << c.name;
  }
}

TEST_F(FallbackCheck, MovesOnToTheNextEndpointAndReportsTheLastFailure) {
  serve("api", manifest("0.2.0"));
  serve("bad", "not json");
  routes(R"({"/gone":{"status":404},"/broken":{"status":500},
            "/moved":{"status":302,"headers":{"Location":"/api"}}})");
  EXPECT_EQ(
      answer(config({"/gone", "/api"})),
      R"({"version":"0.2.0","downloadUrl":"https://dl.test/p","notes":null,"signatureUnavailable":true})");
  EXPECT_EQ(answer(config({"/gone", "/gone"})),
            "error: the update server has no release listed yet");
  EXPECT_EQ(answer(config({"/moved"})), "error: the update server answered 302");
  EXPECT_TRUE(
      answer(config({"/bad"})).starts_with("error: the update server's answer was not readable: "));
  EXPECT_EQ(
      answer(config({"/broken", "http://updates.test/api"})),
      "error: could not reach the update server: http://updates.test/api is not an https address");
  EXPECT_TRUE(answer(config({"/broken", "https://127.0.0.1:1/api"}))
                  .starts_with("error: could not reach the update server: "));
  EXPECT_EQ(answer(config({})), "error: this build has no update endpoint configured");
}

TEST_F(FallbackCheck, RefusesOtherTargetsSlowAnswersAndCredentials) {
  serve("api", manifest("0.2.0"));
  UpdateConfig other = config({"/api"});
  other.target = "linux-aarch64";
  EXPECT_EQ(answer(other), "error: no updates are published for linux-aarch64");
  EXPECT_EQ(update_target("aarch64"), "linux-aarch64");
  EXPECT_EQ(update_target(build_architecture()), "linux-x86_64") << "the machine these run on";
  EXPECT_TRUE(is_published_target(update_target(build_architecture())));

  // The limit counts the whole answer: one that never falls silent for long
  // still ends when the limit passes.
  routes(R"({"/slow":{"file":"api","drip":{"pieces":6,"every":0.4}}})");
  UpdateConfig slow = config({"/slow"});
  slow.manifest_time_limit = std::chrono::seconds(1);
  EXPECT_EQ(answer(slow),
            "error: the update server's answer was not readable: no complete answer from the "
            "server within 1 s");

  serve("credentials",
        manifest("0.2.0", R"({"linux-x86_64":{"url":"https://me:secret@dl.test/p"}})"));
  EXPECT_EQ(answer(config({"/credentials"})), "null");
  // Refused before anything quotes the address, whatever its scheme or form.
  for (std::string endpoint :
       {"https://me:secret@updates.test:" + std::to_string(port_) + "/api",
        std::string("http://me:secret@updates.test/api"),
        "https:///me:secret@updates.test:" + std::to_string(port_) + "/api"}) {
    EXPECT_EQ(answer(config({endpoint})),
              "error: could not reach the update server: its address carries a user name or "
              "password")
        << endpoint;
  }
}

}  // namespace
}  // namespace pelr::updates
