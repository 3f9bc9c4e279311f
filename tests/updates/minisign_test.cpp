// Signatures made by tools/update-release (OpenSSL's Ed25519 in the minisign
// formats) against the verifier.

#include "updates/minisign.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "base/json/reader.h"
#include "release_fixture.h"
#include "updates/update_error.h"

namespace pelr::updates {
namespace {

using testing::ReleaseServer;

using Minisign = ReleaseServer;

// The base64 signature file the tool writes for `bytes`.
std::string signature_for(std::string_view bytes, const std::filesystem::path& key = {},
                          const std::string& extra = "") {
  ReleaseServer::serve("app", bytes);
  auto value =
      json::parse(ReleaseServer::signed_manifest("app", "0.2.0", "https://x/app", key, extra));
  return *value->get("platforms").get("linux-x86_64").get("signature").as_string();
}

// `signature` with its line `index` replaced by `line`.
std::string with_line(const std::string& signature, std::size_t index, const std::string& line) {
  std::string text(signature.size(), '\0');
  text.resize(EVP_DecodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                              reinterpret_cast<const unsigned char*>(signature.data()),
                              static_cast<int>(signature.size())));
  text.resize(text.find_last_of('\n') + 1);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.at(index) = line;
  std::string joined;
  for (const auto& l : lines) joined += l + "\n";
  std::string out(4 * ((joined.size() + 2) / 3) + 1, '\0');
  out.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                             reinterpret_cast<const unsigned char*>(joined.data()),
                             static_cast<int>(joined.size())));
  return out;
}

TEST_F(Minisign, AcceptsPrehashedAndLegacySignaturesOfTheRightKey) {
  const std::string key = public_key(key_);
  EXPECT_TRUE(verify_minisign("the new build", signature_for("the new build"), key));
  EXPECT_TRUE(
      verify_minisign("the new build", signature_for("the new build", {}, "--legacy"), key));
}

TEST_F(Minisign, RefusesEveryAlteredOrForeignSignature) {
  const std::string key = public_key(key_);
  const std::string good = signature_for("the new build");
  const auto other_key = make_key("other-key");
  struct Case {
    std::string_view name;
    std::string file;
    std::string signature;
    std::string key;
  };
  for (const Case& c : {
           Case{"another file", "the old build", good, key},
           Case{"signed by another key", "the new build", signature_for("the new build", other_key),
                key},
           Case{"checked against another key", "the new build", good, public_key(other_key)},
           Case{"trusted comment altered", "the new build",
                with_line(good, 2, "trusted comment: timestamp:0\tfile:other"), key},
           Case{"not base64", "the new build", "%%%%", key},
           Case{"empty", "the new build", "", key},
       }) {
    auto verified = verify_minisign(c.file, c.signature, c.key);
    ASSERT_FALSE(verified) << c.name;
    EXPECT_TRUE(verified.error().is(UpdateError::kSignature)) << c.name;
    EXPECT_TRUE(verified.error().message().starts_with("the update's signature is not valid: "))
        << verified.error().message();
  }
}

// The trusted comment is checked without the file, and names the version the
// tool signed.
TEST_F(Minisign, TheTrustedCommentVouchesForTheVersion) {
  const std::string key = public_key(key_);
  const std::string good = signature_for("the new build");
  auto comment = verify_trusted_comment(good, key);
  ASSERT_TRUE(comment) << comment.error().message();
  EXPECT_EQ(*comment, "timestamp:0\tfile:app\tversion:0.2.0");
  EXPECT_EQ(verify_trusted_comment(
                with_line(good, 2, "trusted comment: timestamp:0\tfile:app\tversion:9.9.9"), key)
                .error()
                .message(),
            "the update's signature is not valid: its trusted comment was altered");

  struct Case {
    std::string comment;
    std::optional<std::string> version;
  };
  for (const Case& c : std::vector<Case>{
           {"timestamp:0\tfile:app\tversion:0.2.0", "0.2.0"},
           {"version:v1.0.0-rc.1", "v1.0.0-rc.1"},
           {"timestamp:0\tfile:app", std::nullopt},
           {"timestamp:0\tfile:version:9.9.9", std::nullopt},
           {"version:0.2.0\tversion:9.9.9", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(signed_version(c.comment), c.version) << c.comment;
  }
}

}  // namespace
}  // namespace pelr::updates
