// Installing a signed release into a temporary installed copy, and every
// refusal leaving that copy and its folder exactly as they were.

#include "updates/signed_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/json/reader.h"
#include "release_fixture.h"
#include "updates/update_error.h"

namespace pelr::updates {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ReleaseServer;

class SignedUpdate : public ReleaseServer {
 protected:
  void SetUp() override {
    ReleaseServer::SetUp();
    installed_dir_ = root_ / "installed";
    fs::remove_all(installed_dir_);
    fs::create_directories(installed_dir_);
    installed_ = installed_dir_ / "pellarion";
    std::ofstream(installed_) << "the running build";
    serve("pellarion-0.2.0", kNewBuild);
  }

  // Checks with `manifest` served, then installs what was found.
  Result<void> check_and_install(const std::string& manifest, const UpdateConfig& config) {
    serve("api", manifest);
    auto found = find_signed_update(config);
    if (!found) return fail(std::move(found.error()));
    if (!*found) return fail(UpdateError::kNotNewer, "nothing found");
    return install_signed_update(**found, config, installed_,
                                 DownloadProgress{[this](auto length) { announced_ = length; },
                                                  [this](auto chunk) { received_ += chunk; }});
  }
  static UpdateConfig config_for(std::string running = "0.1.0") {
    return config({"/api"}, std::move(running));
  }
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(installed_dir_)) {
      names.push_back(entry.path().filename());
    }
    return names;
  }

  static constexpr std::string_view kNewBuild = "#!/bin/sh\necho the new build\n";
  fs::path installed_dir_;
  fs::path installed_;
  std::optional<std::uint64_t> announced_;
  std::uint64_t received_ = 0;
};

TEST_F(SignedUpdate, InstallsANewerSignedReleaseOverTheInstalledCopy) {
  auto installed = check_and_install(
      signed_manifest("pellarion-0.2.0", "0.2.0", url("/pellarion-0.2.0")), config_for());
  ASSERT_TRUE(installed) << installed.error().message();
  EXPECT_EQ(read_file(installed_), kNewBuild);
  EXPECT_EQ(folder(), std::vector<std::string>{"pellarion"});
  EXPECT_EQ(fs::status(installed_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(announced_, kNewBuild.size());
  EXPECT_EQ(received_, kNewBuild.size());
}

TEST_F(SignedUpdate, RefusesAndLeavesTheDiskUnchanged) {
  const auto other_key = make_key("another-key");
  const std::string good = signed_manifest("pellarion-0.2.0", "0.2.0", url("/pellarion-0.2.0"));
  serve("tampered", "#!/bin/sh\necho something else\n");
  struct Case {
    std::string_view name;
    std::string manifest;
    std::string refusal;
    std::string routes = "{}";
    std::string running = "0.1.0";
    std::string target = "linux-x86_64";
    std::chrono::milliseconds manifest_limit = std::chrono::seconds(15);
  };
  const auto with_url = [&](std::string u) {
    return signed_manifest("pellarion-0.2.0", "0.2.0", u);
  };
  // `manifest` with its "version" edited from `from` to `to`.
  const auto edited = [](std::string manifest, const std::string& from, const std::string& to) {
    const std::string field = "\"version\": \"" + from + "\"";
    manifest.replace(manifest.find(field), field.size(), "\"version\": \"" + to + "\"");
    return manifest;
  };
  const std::string with_credentials =
      "https://user:secret@updates.test:" + std::to_string(port_) + "/pellarion-0.2.0";
  for (const Case& c : {
           Case{"a bad signature", with_url(url("/tampered")),
                "the update's signature is not valid: it does not match the file"},
           Case{"another key",
                signed_manifest("pellarion-0.2.0", "0.2.0", url("/pellarion-0.2.0"), other_key),
                "the update's signature is not valid: it was made with another key"},
           Case{"an older version",
                signed_manifest("pellarion-0.2.0", "0.0.9", url("/pellarion-0.2.0")),
                "nothing found"},
           Case{"an equal version", good, "nothing found", "{}", "0.2.0"},
           Case{"an http address", with_url("http://updates.test/pellarion-0.2.0"),
                "nothing found"},
           Case{"a redirect", with_url(url("/moved")), "the update server answered 302",
                R"({"/moved":{"status":302,"headers":{"Location":"/pellarion-0.2.0"}}})"},
           Case{"a truncated download", with_url(url("/cut")), "could not download the update: ",
                R"({"/cut":{"file":"pellarion-0.2.0","truncate":10}})"},
           Case{"an edited version", edited(good, "0.2.0", "9.9.9"),
                "the update's signature is not valid: it was made for version 0.2.0, not 9.9.9"},
           Case{"an old build called new",
                edited(signed_manifest("pellarion-0.2.0", "0.0.5", url("/pellarion-0.2.0")),
                       "0.0.5", "9.9.9"),
                "the update's signature is not valid: it was made for version 0.0.5, not 9.9.9"},
           Case{"a build for another architecture", good,
                "no updates are published for linux-aarch64", "{}", "0.1.0", "linux-aarch64"},
           Case{"a slow manifest", good,
                "the update server's answer was not readable: no complete answer from the server "
                "within "
                "1 s",
                R"({"/api":{"drip":{"pieces":6,"every":0.4}}})", "0.1.0", "linux-x86_64",
                std::chrono::seconds(1)},
           Case{"a user name and password in the download address", with_url(with_credentials),
                "nothing found"},
       }) {
    routes(c.routes);
    UpdateConfig config = config_for(c.running);
    config.target = c.target;
    config.manifest_time_limit = c.manifest_limit;
    auto installed = check_and_install(c.manifest, config);
    ASSERT_FALSE(installed) << c.name;
    EXPECT_TRUE(installed.error().message().starts_with(c.refusal))
        << c.name << ": " << installed.error().message();
    EXPECT_EQ(read_file(installed_), "the running build") << c.name;
    EXPECT_EQ(folder(), std::vector<std::string>{"pellarion"}) << c.name;
  }
}

TEST_F(SignedUpdate, InstallingChecksTheVersionAgainAndWantsHttps) {
  // A handle found earlier never installs an equal version or a plain address.
  const SignedRelease equal{ReleaseEntry{"0.1.0", url("/pellarion-0.2.0"), {}, {}, "sig"}};
  EXPECT_EQ(install_signed_update(equal, config_for(), installed_, {}).error().message(),
            "version 0.1.0 is not newer than 0.1.0");
  const SignedRelease plain{ReleaseEntry{"0.2.0", "http://updates.test/p", {}, {}, "sig"}};
  EXPECT_EQ(install_signed_update(plain, config_for(), installed_, {}).error().message(),
            "the update's download address must use https");
  const SignedRelease credentials{
      ReleaseEntry{"0.2.0", "https://me:secret@updates.test/p", {}, {}, "sig"}};
  EXPECT_EQ(install_signed_update(credentials, config_for(), installed_, {}).error().message(),
            "the update's download address must not carry a user name or password");
  // A handle whose version is not the signed one is refused before any
  // download.
  auto signed_old =
      json::parse(signed_manifest("pellarion-0.2.0", "0.0.5", url("/pellarion-0.2.0")));
  const SignedRelease relabelled{
      ReleaseEntry{"9.9.9",
                   url("/pellarion-0.2.0"),
                   {},
                   {},
                   *signed_old->get("platforms").get("linux-x86_64").get("signature").as_string()}};
  std::optional<std::uint64_t> announced;
  EXPECT_EQ(install_signed_update(relabelled, config_for(), installed_,
                                  DownloadProgress{[&](auto length) { announced = length; }, {}})
                .error()
                .message(),
            "the update's signature is not valid: it was made for version 0.0.5, not 9.9.9");
  EXPECT_FALSE(announced);
  EXPECT_EQ(read_file(installed_), "the running build");
}

}  // namespace
}  // namespace pelr::updates
