/*
 * Checks the asset table built into the program and the responses made from it. The first test
 * walks the whole table: each entry must decompress, and each script's hash, worked out again by
 * script_hash, must be in the table's list and in the policy sent with the entry document. The
 * other tests go through serve_asset and look at the entry document's markup and at the types and
 * paths of the PDF files. They all read the same table from embedded_assets.
 */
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
  // Base64 turns the 32-byte digest into 44 characters, and EVP_EncodeBlock adds a NUL, so 45 of
  // the 64 bytes are used. The returned length leaves out the NUL, which keeps it out of the
  // string.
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
  // An extra hash that belongs to no script in the table would make the counts differ.
  EXPECT_EQ(hashes.size(), scripts);
  // The entry document's policy lists them all.
  const AssetResponse entry = serve_asset(table, "/");
  for (std::string_view hash : hashes) {
    // 8 characters of 'sha256- with its opening quote, 44 of Base64 and the closing quote make 53.
    EXPECT_EQ(hash.size(), 53u);
    // The policy is looked for in the first header only, so serve_asset has to put it ahead of any
    // other header.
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
    // The tag's text runs from "<script" up to the next ">", so a "src=" further on in the
    // document cannot satisfy the check.
    const std::string tag = entry.body.substr(at, entry.body.find('>', at) - at);
    EXPECT_NE(tag.find("src="), std::string::npos) << tag;
  }
}

// The PDF renderer's worker runs as a module and its decoders are compiled
// from their bytes, so each must go out under its own type and be served from
// the table, not fall back to the entry document.
TEST(EmbeddedAssets, PdfRendererFilesAreServedWithTheirTypes) {
  const AssetTable& table = embedded_assets();
  const auto paths = table.paths();
  const auto worker = std::ranges::find_if(
      paths, [](std::string_view path) { return path.starts_with("/assets/pdf-worker"); });
  if (worker == paths.end()) GTEST_SKIP() << "the front end was not built into this table";

  const AssetResponse script = serve_asset(table, *worker);
  EXPECT_EQ(script.content_type, "text/javascript");
  EXPECT_TRUE(std::ranges::none_of(script.headers, [](const auto& header) {
    return header.first == "Content-Security-Policy";
  }));

  for (std::string_view name : {"openjpeg.wasm", "jbig2.wasm", "qcms_bg.wasm"}) {
    const std::string path = "/pdfjs/wasm/" + std::string(name);
    const AssetResponse decoder = serve_asset(table, path);
    // served_path tells which entry really answered; a fallback to the entry document would show
    // up here.
    EXPECT_EQ(decoder.served_path, path);
    EXPECT_EQ(decoder.content_type, "application/wasm") << path;
    // The explicit length matters: the literal starts with a NUL, so without it the view would be
    // empty and any body would pass.
    EXPECT_TRUE(decoder.body.starts_with(std::string_view("\0asm", 4))) << path;
  }
  for (std::string_view path :
       {"/pdfjs/standard_fonts/FoxitSerif.pfb", "/pdfjs/standard_fonts/LiberationSans-Regular.ttf",
        "/pdfjs/iccs/CGATS001Compat-v2-micro.icc"}) {
    EXPECT_EQ(serve_asset(table, path).served_path, path);
  }
}

}  // namespace
}  // namespace pelr::shell
