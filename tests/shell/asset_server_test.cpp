/*
 * Requests go through serve_asset against a small in-memory table, and the tests check the path
 * served, the status, headers and decompressed body. The brotli helper packs the fixture's pages
 * and also feeds the direct tests of brotli_decompress. A path without an exact match is tried
 * with .html, then with /index.html, and ends at the entry document; a damaged entry or a missing
 * entry document gives an error status. The logging test replaces the process-wide log sink and
 * must take it out again before it ends.
 */
#include "shell/asset_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "shell/content_security_policy.h"

namespace pelr::shell {
namespace {

std::string brotli(std::string_view plain) {
  // size goes in as the room available and comes back as the length written. The resize below cuts
  // off the unused zero bytes, which would otherwise trail the stream, and brotli_decompress
  // rejects trailing data.
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, plain.size(),
                                    reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small table shaped like the built front end, plus the pages the fallback
// rules look for.
class AssetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [path, body] : std::map<std::string, std::string>{
             {"/index.html", "<!doctype html><title>Pellarion</title>"},
             {"/favicon.svg", "<svg/>"},
             {"/assets/index-1.js", "export {}"},
             {"/assets/pdf.worker-2.mjs", "self.onmessage = null"},
             {"/docs.html", "docs"},
             {"/guide/index.html", "guide"},
         }) {
      compressed_[path] = brotli(body);
    }
    // Stored without compression, so the lookup finds it but unpacking fails.
    compressed_["/broken.js"] = "not a brotli stream";
    // Runs after the last insert and follows the map's order, so the entries are sorted by path.
    for (const auto& [path, data] : compressed_) entries_.push_back({path, data});
    table_ = std::make_unique<AssetTable>(entries_, hashes_);
  }

  std::map<std::string, std::string> compressed_;
  std::vector<AssetEntry> entries_;
  std::vector<std::string_view> hashes_{"'sha256-one='", "'sha256-two='"};
  std::unique_ptr<AssetTable> table_;
};

// Names are compared with exact case. A missing header gives an empty string, which the policy
// test uses to show that a header is absent.
std::string header(const AssetResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "";
}

TEST_F(AssetServerTest, LookupAndFallbacks) {
  struct Case {
    std::string_view request;
    std::string_view served;
    std::string_view type;
  };
  // Two rows traced: "/docs" has no exact entry, so "/docs.html" is served. "/guide" misses both
  // itself and "/guide.html" and ends at "/guide/index.html". A trailing slash is dropped before
  // the lookup, and "%61" decodes to "a", so both of those spellings reach the script.
  for (const auto& c : std::vector<Case>{
           {"/", "/index.html", "text/html"},
           {"", "/index.html", "text/html"},
           {"/index.html", "/index.html", "text/html"},
           {"/favicon.svg", "/favicon.svg", "image/svg+xml"},
           {"/assets/index-1.js", "/assets/index-1.js", "text/javascript"},
           {"/assets/pdf.worker-2.mjs", "/assets/pdf.worker-2.mjs", "text/javascript"},
           {"/assets/index-1.js/", "/assets/index-1.js", "text/javascript"},
           {"/%61ssets/index-1.js", "/assets/index-1.js", "text/javascript"},
           {"/docs", "/docs.html", "text/html"},
           {"/guide", "/guide/index.html", "text/html"},
           {"/guide/", "/guide/index.html", "text/html"},
           // Route addresses of the front end get the entry document.
           {"/matters/6f1c/documents", "/index.html", "text/html"},
           // Keys compare byte for byte: a case variant is a different path.
           {"/FAVICON.SVG", "/index.html", "text/html"},
           {"/Index.html", "/index.html", "text/html"},
       }) {
    const AssetResponse response = serve_asset(*table_, c.request);
    // The status is 200 even when the entry document stands in for an unknown path, so the front
    // end can handle the address itself.
    EXPECT_EQ(response.status, 200) << c.request;
    EXPECT_EQ(response.served_path, c.served) << c.request;
    EXPECT_EQ(response.content_type, c.type) << c.request;
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "pellarion://app") << c.request;
  }
  EXPECT_EQ(serve_asset(*table_, "/guide").body, "guide");
  EXPECT_EQ(serve_asset(*table_, "/assets/index-1.js").body, "export {}");
}

TEST_F(AssetServerTest, OnlyHtmlDocumentsCarryThePolicyWithHashes) {
  const std::string expected = policy_for_document(hashes_);
  // The expected value comes from the policy function itself, so this line makes sure that it
  // really contains both hashes, in table order.
  EXPECT_NE(expected.find("'sha256-one=' 'sha256-two='"), std::string::npos);
  EXPECT_EQ(header(serve_asset(*table_, "/"), "Content-Security-Policy"), expected);
  // The file served decides, not the address asked for: neither this path nor "/docs" names an
  // HTML file, yet both end at one and carry the policy.
  EXPECT_EQ(header(serve_asset(*table_, "/matters/x"), "Content-Security-Policy"), expected);
  EXPECT_EQ(header(serve_asset(*table_, "/docs"), "Content-Security-Policy"), expected);
  EXPECT_EQ(header(serve_asset(*table_, "/assets/pdf.worker-2.mjs"), "Content-Security-Policy"),
            "");
  EXPECT_EQ(header(serve_asset(*table_, "/favicon.svg"), "Content-Security-Policy"), "");
}

TEST_F(AssetServerTest, MissingEntryDocumentAndDamagedEntries) {
  // An entry that exists but cannot be unpacked is an error of its own and does not fall back to
  // the entry document.
  EXPECT_EQ(serve_asset(*table_, "/broken.js").status, 500);
  std::vector<AssetEntry> without_index;
  for (const AssetEntry& entry : entries_) {
    if (entry.path != "/index.html") without_index.push_back(entry);
  }
  const AssetTable table(without_index, {});
  // With the last fallback gone an unknown path has nothing left to serve, while exact matches in
  // the same table still work.
  EXPECT_EQ(serve_asset(table, "/matters").status, 404);
  EXPECT_EQ(serve_asset(table, "/favicon.svg").status, 200);
}

// Collects what the shell logs, for the duration of one test.
class CapturedLog : public base::LogSink {
 public:
  CapturedLog() = default;
  void write(const base::LogRecord& record) override {
    // The lock lets records arrive from several threads; lines() hands out a copy, so its caller
    // reads without holding the lock.
    std::lock_guard lock(mutex_);
    lines_.push_back(record.target + ": " + record.message);
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(AssetServerTest, EachFallbackIsLoggedAtDebugLevel) {
  auto sink = std::make_shared<CapturedLog>();
  base::install_log_sink(sink, *base::LogFilter::parse("app_shell=debug"));
  serve_asset(*table_, "/matters/x");
  serve_asset(*table_, "/docs");
  serve_asset(*table_, "/favicon.svg");
  // Detaches the sink so that later tests do not log into it. The local pointer keeps the object
  // alive for the comparison below.
  base::install_log_sink(nullptr, {});
  // One line per fallback tried: three for "matters/x", one for "docs", which succeeds at once,
  // and none for the icon, which matches exactly.
  EXPECT_EQ(sink->lines(),
            (std::vector<std::string>{
                "app_shell: Asset `matters/x` not found; fallback to matters/x.html",
                "app_shell: Asset `matters/x` not found; fallback to matters/x/index.html",
                "app_shell: Asset `matters/x` not found; fallback to index.html",
                "app_shell: Asset `docs` not found; fallback to docs.html",
            }));
}

// Hex digits count in either case. An escape that is cut short or not hexadecimal stays in the
// text as it is, and "%e2%80%94" becomes three raw bytes, which form one UTF-8 character.
TEST(PercentDecode, Cases) {
  for (const auto& [in, out] : std::vector<std::pair<std::string_view, std::string_view>>{
           {"a%20b", "a b"},
           {"%2Fx%2f", "/x/"},
           {"100%", "100%"},
           {"%zz", "%zz"},
           {"%4", "%4"},
           {"%e2%80%94", "\xE2\x80\x94"},
           {"plain", "plain"},
       }) {
    EXPECT_EQ(percent_decode(in), out) << in;
  }
}

TEST(Brotli, DamagedOrTruncatedStreamsFail) {
  // The long run of one letter packs into far fewer bytes than its 5004 characters, so the output
  // has to grow well past the size of the input.
  const std::string whole = brotli(std::string(5000, 'x') + "tail");
  EXPECT_EQ(brotli_decompress(whole), std::string(5000, 'x') + "tail");
  // Only a stream that ends exactly at the end of the input is accepted: two bytes short, extra
  // bytes behind it, or no bytes give nullopt, not a partial text.
  EXPECT_EQ(brotli_decompress(whole.substr(0, whole.size() - 2)), std::nullopt);
  EXPECT_EQ(brotli_decompress(whole + "extra"), std::nullopt);
  EXPECT_EQ(brotli_decompress(""), std::nullopt);
}

}  // namespace
}  // namespace pelr::shell
