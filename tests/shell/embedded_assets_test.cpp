#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <string>

#include "shell/asset_server.h"
#include "shell/asset_table.h"

namespace pelr::shell {
namespace {

// Computed here independently of the build step that packed the table.
std::string script_hash(const std::string& plain) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), digest);
  unsigned char encoded[64];
  const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), length) + "'";
}

TEST(EmbeddedAssets, EveryEntryDecompressesAndEveryScriptIsHashed) {
  const AssetTable& table = embedded_assets();
  ASSERT_TRUE(table.find("/index.html").has_value());
  ASSERT_TRUE(table.find("/favicon.svg").has_value());
  const auto hashes = table.script_hashes();
  std::size_t scripts = 0;
  for (std::string_view path : table.paths()) {
    auto plain = brotli_decompress(*table.find(path));
    ASSERT_TRUE(plain.has_value()) << path;
    if (!path.ends_with(".js") && !path.ends_with(".mjs")) continue;
    EXPECT_TRUE(path.starts_with("/assets/")) << path;
    EXPECT_NE(std::ranges::find(hashes, script_hash(*plain)), hashes.end()) << path;
    ++scripts;
  }
  EXPECT_GE(scripts, 1u);
  EXPECT_EQ(hashes.size(), scripts);
  // The entry document's policy lists them all.
  const AssetResponse entry = serve_asset(table, "/");
  for (std::string_view hash : hashes) {
    EXPECT_EQ(hash.size(), 53u);
    EXPECT_NE(entry.headers.front().second.find(hash), std::string::npos);
  }
}

TEST(EmbeddedAssets, EntryDocumentHasNoInlineScriptOrPolicy) {
  const AssetResponse entry = serve_asset(embedded_assets(), "/index.html");
  EXPECT_NE(entry.body.find("id=\"root\""), std::string::npos);
  EXPECT_EQ(entry.body.find("http-equiv"), std::string::npos);
  // Every script element names its source.
  for (std::size_t at = entry.body.find("<script"); at != std::string::npos;
       at = entry.body.find("<script", at + 1)) {
    const std::string tag = entry.body.substr(at, entry.body.find('>', at) - at);
    EXPECT_NE(tag.find("src="), std::string::npos) << tag;
  }
}

}  // namespace
}  // namespace pelr::shell
