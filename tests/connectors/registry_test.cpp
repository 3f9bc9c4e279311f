/*
 * Checks how the connector registry is read from and written to connectors.json: which files are
 * accepted, the exact bytes of a save, and what is left after failures, kills and simultaneous
 * changes. Many tests plant a file byte by byte, load it and compare fields or bytes. Two rules
 * run through them: a save is all or nothing, and an add is one undivided step from its read to
 * its write. The last test covers the separate lookup of a token's state in the key store.
 */
#include "connectors/registry.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "connectors/connector_commands.h"
#include "providers/memory_key_store.h"

namespace pelr::connectors {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pelr-registry-XXXXXX";
    root_ = mkdtemp(pattern);
    dir_ = root_ / "data";
  }
  void TearDown() override { fs::remove_all(root_); }

  void write_file(const std::string& bytes) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "connectors.json", std::ios::binary) << bytes;
  }
  std::string file_text() const {
    std::ifstream in(dir_ / "connectors.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root_;
  fs::path dir_;
};

TEST_F(RegistryTest, MissingFileIsEmptyAndCreatesNothing) {
  auto registry = load_connector_registry(dir_);
  ASSERT_TRUE(registry);
  EXPECT_TRUE(registry->connectors.empty());
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(RegistryTest, ReadsWhatTheFileHolds) {
  // Unknown fields are ignored at both levels. A connector that does not mention enabled is on,
  // and a token_header that is null or left out means none. disabled_required acts as a set: z, a,
  // z is loaded as a, z.
  write_file(R"({"extra": 1, "connectors": [
      {"name": "a", "url": "https://a.example/", "unknown": [1]},
      {"name": "b", "url": "https://b.example/", "enabled": false, "token_header": "X-Key"},
      {"name": "c", "url": "https://c.example/", "token_header": null}],
    "disabled_required": ["z", "a", "z"]}  )");
  auto registry = load_connector_registry(dir_);
  ASSERT_TRUE(registry) << registry.error().message();
  ASSERT_EQ(registry->connectors.size(), 3u);
  EXPECT_TRUE(registry->connectors[0].enabled);
  EXPECT_FALSE(registry->connectors[0].token_header);
  EXPECT_FALSE(registry->connectors[1].enabled);
  EXPECT_EQ(registry->connectors[1].token_header, "X-Key");
  EXPECT_FALSE(registry->connectors[2].token_header);
  EXPECT_EQ(registry->disabled_required, (std::vector<std::string>{"a", "z"}));

  write_file("{}");
  registry = load_connector_registry(dir_);
  ASSERT_TRUE(registry);
  EXPECT_TRUE(registry->connectors.empty());
}

TEST_F(RegistryTest, RefusesFilesThatAreNotARegistry) {
  struct Case {
    std::string bytes;
    std::string detail;  // what the message holds after the lead-in
  };
  // Nothing is repaired: a byte order mark is not skipped, a repeated field does not let the last
  // value win, and text after the object is an error. The stray 0xff belongs to a field the loader
  // does not know, yet the file is still refused, as all of it must be UTF-8.
  const Case cases[] = {
      {"", "EOF while parsing a value"},
      {"\xef\xbb\xbf{}", "expected value"},
      {"{\"connectors\": [], \"x\": \xff}", "stream did not contain valid UTF-8"},
      {R"({"connectors": [{"name": "a"}]})", "missing field `url`"},
      {R"({"connectors": [{"name": 1, "url": "u"}]})", "invalid type"},
      {R"({"connectors": [], "connectors": []})", "duplicate field `connectors`"},
      {R"({"connectors": [{"name": "a", "name": "b", "url": "u"}]})", "duplicate field `name`"},
      {"{} x", "trailing characters"},
  };
  for (const Case& c : cases) {
    write_file(c.bytes);
    auto registry = load_connector_registry(dir_);
    ASSERT_FALSE(registry) << c.bytes;
    EXPECT_TRUE(registry.error().is(ConnectorRegistryError::kRead));
    EXPECT_EQ(registry.error().message().rfind("could not read the connector registry: ", 0), 0u);
    EXPECT_NE(registry.error().message().find(c.detail), std::string::npos)
        << c.bytes << " -> " << registry.error().message();
    EXPECT_EQ(file_text(), c.bytes) << "a failed read leaves the file as it was";
  }
}

TEST_F(RegistryTest, WritesTheExactLayout) {
  ASSERT_TRUE(save_connector_registry(dir_, StoredRegistry{}));
  EXPECT_EQ(file_text(), "{\n  \"connectors\": [],\n  \"disabled_required\": []\n}");

  // Loading and saving normalises the file: the unknown field is dropped, and b, a, b comes back
  // as a, b. Connectors keep the order they were added in, and an absent header is written as
  // null.
  write_file(R"({"connectors": [], "disabled_required": ["b", "a", "b"], "gone": true})");
  auto registry = load_connector_registry(dir_);
  ASSERT_TRUE(registry);
  registry->connectors.push_back({"dms", "https://dms.example/mcp", true, std::nullopt});
  registry->connectors.push_back({"q\"x", "https://q.example/", false, "X-Key"});
  ASSERT_TRUE(save_connector_registry(dir_, *registry));
  EXPECT_EQ(file_text(),
            "{\n"
            "  \"connectors\": [\n"
            "    {\n"
            "      \"name\": \"dms\",\n"
            "      \"url\": \"https://dms.example/mcp\",\n"
            "      \"enabled\": true,\n"
            "      \"token_header\": null\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"q\\\"x\",\n"
            "      \"url\": \"https://q.example/\",\n"
            "      \"enabled\": false,\n"
            "      \"token_header\": \"X-Key\"\n"
            "    }\n"
            "  ],\n"
            "  \"disabled_required\": [\n"
            "    \"a\",\n"
            "    \"b\"\n"
            "  ]\n"
            "}");
}

TEST_F(RegistryTest, AFailedSaveReportsTheSystemAndLeavesNoTemporaryFile) {
  // A folder where the file should be: the rename over it fails, whoever runs the test.
  fs::create_directories(dir_ / "connectors.json" / "inside");
  auto saved = save_connector_registry(dir_, StoredRegistry{});
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().is(ConnectorRegistryError::kSave));
  EXPECT_EQ(saved.error().message(), "could not save the connector registry: Is a directory");
  // The one entry is the folder named connectors.json; a second would be the temporary file. The
  // iterator does not descend, so the inner folder is not counted.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  fs::remove_all(dir_);
  // Now a plain file stands where the data folder belongs, so the folder itself cannot be created.
  std::ofstream(root_ / "data") << "a file";
  saved = save_connector_registry(dir_, StoredRegistry{});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message().rfind("could not save the connector registry: ", 0), 0u);
}

// A writer killed at any moment leaves the old registry or the new one, whole.
TEST_F(RegistryTest, AKillDuringAWriteNeverLeavesABrokenFile) {
  StoredRegistry small;
  small.connectors.push_back({"small", "https://s.example/", true, std::nullopt});
  StoredRegistry large;
  for (int i = 0; i < 2000; ++i) {
    // Each address has 217 characters (8 + 200 + 9), so 2000 entries make well over 400,000 bytes,
    // which gives a kill a good chance to land inside a write.
    large.connectors.push_back(
        {fmt::format("c{}", i), "https://" + std::string(200, 'x') + ".example/", true, "X-K"});
  }
  // Without this save, a kill before the child's first write would leave no file; that loads as an
  // empty registry and would fail the count below.
  ASSERT_TRUE(save_connector_registry(dir_, small));
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run on into the parent's steps. It starts
      // with large and alternates, so a kill can strike while either one replaces the other.
      for (int i = 0;; ++i) (void)save_connector_registry(dir_, i % 2 ? small : large);
    }
    // The delay grows from 5 ms to 82 ms (5 + 7 * 11), so the kills fall at different moments.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
    // SIGKILL cannot be caught, so the child gets no chance to tidy up; waitpid then makes sure it
    // is gone before the file is read.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    auto registry = load_connector_registry(dir_);
    ASSERT_TRUE(registry) << "round " << round << ": " << registry.error().message();
    std::size_t count = registry->connectors.size();
    EXPECT_TRUE(count == 1 || count == 2000) << count;
  }
}

TEST_F(RegistryTest, ChangesMadeAtOnceAllLand) {
  providers::MemoryKeyStore keys;
  std::vector<std::thread> threads;
  // If two adds could read the same list, the later write would drop the other's entry and the
  // count would fall below 8, so reading, appending and writing must together exclude the other
  // threads.
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      EXPECT_TRUE(
          add_connector(dir_, keys, fmt::format("c{}", i), "https://c.example/", std::nullopt));
    });
  }
  for (auto& thread : threads) thread.join();
  auto registry = load_connector_registry(dir_);
  ASSERT_TRUE(registry);
  EXPECT_EQ(registry->connectors.size(), 8u);
}

TEST(ConnectorTokenStatus, ReadsTheStoreUnderTheConnectorsAccount) {
  providers::MemoryKeyStore keys;
  EXPECT_EQ(connector_token_account("firm-dms"), "mcp:firm-dms");
  // kNotSet means the store answered and has no entry; kUnavailable, at the end, means it could
  // not answer.
  EXPECT_EQ(connector_token_status(keys, "dms"), ConnectorTokenState::kNotSet);
  ASSERT_TRUE(keys.set("mcp:dms", ""));
  EXPECT_EQ(connector_token_status(keys, "dms"), ConnectorTokenState::kSet);
  keys.fail_with(providers::KeyStoreError::kUnavailable, "no bus");
  EXPECT_EQ(connector_token_status(keys, "dms"), ConnectorTokenState::kUnavailable);
}

}  // namespace
}  // namespace pelr::connectors
