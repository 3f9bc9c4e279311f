/*
 * Runs the connector commands against a registry file in a temporary folder and a key store in
 * memory, and once against a private Secret Service keyring. State passes from one command to the
 * next through connectors.json and through a key store entry named mcp: plus the connector's name.
 * Later steps in a test build on what earlier ones left there, so their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "connectors/connector_commands.h"
#include "connectors/rules.h"
#include "providers/memory_key_store.h"
#include "providers/secret_service_key_store.h"
#include "support/private_keyring.h"

namespace pelr::connectors {
namespace {

namespace fs = std::filesystem;

class ConnectorCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name into this buffer, so it must be a writable array. The
    // data folder below it is not created here; saving has to do that.
    char pattern[] = "/tmp/pelr-connectors-XXXXXX";
    root_ = mkdtemp(pattern);
    dir_ = root_ / "data";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Gives the outcome as text, so one comparison checks both whether the call worked and what it
  // said.
  std::string add(std::string_view name, std::string_view url,
                  std::optional<std::string_view> header = std::nullopt) {
    auto added = add_connector(dir_, keys_, name, url, header);
    return added ? "ok" : added.error().message();
  }
  std::string listed() {
    auto list = list_connectors(dir_, keys_);
    return list ? connectors_json(*list) : list.error().message();
  }
  std::string file_text() const {
    std::ifstream in(dir_ / "connectors.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root_;
  fs::path dir_;
  providers::MemoryKeyStore keys_;
};

TEST_F(ConnectorCommandsTest, AddChecksInOrderAndStoresTheTrimmedName) {
  const std::string good = "https://dms.example/mcp";
  // An empty name beats a bad address; a bad address beats an unreadable file.
  fs::create_directories(dir_);
  std::ofstream(dir_ / "connectors.json") << "not json";
  EXPECT_EQ(add(" \u3000\t", "http://x"), "a connector needs a name");
  EXPECT_EQ(add("a:b", good),
            "a connector name cannot contain ':' or '__' — both are separators, in the keychain "
            "account and in the tool name");
  EXPECT_EQ(add("a__b", good), add("a:b", good));
  EXPECT_EQ(add("dms", "http://dms.example/"),
            connector_url_error(
                "that is a plain http:// address, so anything sent to it travels unencrypted"));
  // The header is also checked before the file is read, and it is not trimmed: the leading space
  // alone makes it unusable. A header of nothing but blanks, as further down, counts as no header.
  EXPECT_EQ(add("dms", good, " X-Key"),
            "' X-Key' is not a usable HTTP header name — a header name is letters, digits and "
            "dashes, with no spaces, colons or quotes");
  EXPECT_EQ(add("dms", good).rfind("could not read the connector registry: ", 0), 0u);
  fs::remove(dir_ / "connectors.json");

  EXPECT_EQ(add("  dms  ", good, "   "), "ok");
  // The trimmed name was stored, so dms now clashes whatever its address. DMS is accepted next
  // because names are compared with case.
  EXPECT_EQ(add("dms", "https://other.example/"), "there is already a connector named 'dms'");
  EXPECT_EQ(add("DMS", good, "X-CourtListener-Token"), "ok");
  EXPECT_EQ(listed(),
            R"([{"name":"dms","url":"https://dms.example/mcp","enabled":true,"tokenHeader":null,)"
            R"("origin":"added","token":"notSet"},)"
            R"({"name":"DMS","url":"https://dms.example/mcp","enabled":true,)"
            R"("tokenHeader":"X-CourtListener-Token","origin":"added","token":"notSet"}])");
}

// A token left behind under a name (its delete failed when the connector was
// removed) must not travel to the server of a new connector of that name.
TEST_F(ConnectorCommandsTest, AddingRemovesAStaleTokenOfThatName) {
  ASSERT_TRUE(keys_.set("mcp:dms", "old-server-token"));
  EXPECT_EQ(add("dms", "https://new.example/mcp"), "ok");
  EXPECT_EQ(keys_.get("mcp:dms").value(), std::nullopt);

  // Connectors work without any usable store.
  keys_.fail_with(providers::KeyStoreError::kBackend, "no bus");
  EXPECT_EQ(add("other", "https://new.example/mcp"), "ok");
}

TEST_F(ConnectorCommandsTest, TokensRemoveAndSwitch) {
  ASSERT_EQ(add("dms", "https://dms.example/mcp"), "ok");

  auto missing = set_connector_token(dir_, keys_, "nope", "t");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "no connector named 'nope'");
  // A refused call must leave no entry behind in the key store, where no connector would own it.
  EXPECT_EQ(keys_.get("mcp:nope").value(), std::nullopt);
  ASSERT_TRUE(set_connector_token(dir_, keys_, "dms", "line\n"));
  EXPECT_EQ(keys_.get("mcp:dms").value(), "line\n") << "stored as sent; checked when used";
  EXPECT_NE(listed().find(R"("token":"set")"), std::string::npos);

  // This call gets no folder, so it cannot consult the registry; deleting a token that was never
  // stored counts as success.
  EXPECT_TRUE(delete_connector_token(keys_, "never-registered"));

  ASSERT_TRUE(set_connector_enabled(dir_, "dms", false));
  EXPECT_NE(listed().find(R"("enabled":false)"), std::string::npos);
  // With the file gone the registry counts as empty, so the switch finds no dms. The add that
  // follows clears the token left from above, which is why a new one is set after it.
  fs::remove(dir_ / "connectors.json");
  auto gone = set_connector_enabled(dir_, "dms", true);
  EXPECT_EQ(gone.error().message(), "no connector named 'dms'");
  ASSERT_EQ(add("dms", "https://dms.example/mcp"), "ok");
  ASSERT_TRUE(set_connector_token(dir_, keys_, "dms", "t"));

  // Removal does not trim as adding does: it needs the exact name, and when it finds nothing it
  // must not touch the token of dms.
  auto not_trimmed = remove_connector(dir_, keys_, "dms ");
  EXPECT_EQ(not_trimmed.error().message(), "no connector named 'dms '");
  EXPECT_EQ(keys_.get("mcp:dms").value(), "t");
  ASSERT_TRUE(remove_connector(dir_, keys_, "dms"));
  EXPECT_EQ(keys_.get("mcp:dms").value(), std::nullopt);
  EXPECT_EQ(listed(), "[]");
  EXPECT_EQ(file_text(), "{\n  \"connectors\": [],\n  \"disabled_required\": []\n}");

  ASSERT_EQ(add("dms", "https://dms.example/mcp"), "ok");
  keys_.fail_with(providers::KeyStoreError::kBackend, "locked");
  // A store that cannot answer does not make the listing fail; the token state just reads
  // unavailable. Storing a token does fail, and the store's error appears behind the registry's
  // save lead-in.
  EXPECT_EQ(listed().find(R"("token":"unavailable")") != std::string::npos, true);
  EXPECT_EQ(set_connector_token(dir_, keys_, "dms", "t").error().message(),
            "could not save the connector registry: key store backend error: locked");
  EXPECT_TRUE(remove_connector(dir_, keys_, "dms")) << "a failing token delete is ignored";
}

TEST(ConnectorTokensInTheKeyring, RoundTripThroughTheSecretService) {
  if (std::string tool = test_support::missing_tool(); !tool.empty()) {
    GTEST_SKIP() << tool << " is not installed";
  }
  // Declared before the key store, so it is destroyed after it and the keyring outlives the store
  // that uses it.
  test_support::PrivateKeyring keyring;
  ASSERT_EQ(keyring.problem(), "");
  char pattern[] = "/tmp/pelr-connectors-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  providers::SecretServiceKeyStore keys("com.pellarion.test");
  ASSERT_TRUE(add_connector(dir, keys, "dms", "https://dms.example/mcp", std::nullopt));
  ASSERT_TRUE(set_connector_token(dir, keys, "dms", "secret-token"));
  auto list = list_connectors(dir, keys);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->at(0).token, ConnectorTokenState::kSet);
  EXPECT_EQ(keys.get("mcp:dms").value(), "secret-token");
  ASSERT_TRUE(remove_connector(dir, keys, "dms"));
  EXPECT_EQ(keys.get("mcp:dms").value(), std::nullopt);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pelr::connectors
