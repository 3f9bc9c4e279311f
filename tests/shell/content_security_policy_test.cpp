/*
 * Pins the exact text of the built-in policy and checks that the per-document variant differs from
 * it only by script hashes. Both tests split a policy with the directives helper, so they depend
 * on "; " as the separator and on the order of the directives.
 */
#include "shell/content_security_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelr::shell {
namespace {

std::vector<std::string> directives(std::string_view policy) {
  std::vector<std::string> out;
  for (std::size_t start = 0;;) {
    const auto end = policy.find("; ", start);
    // For the last directive end is npos; the length is then larger than what remains, and substr
    // stops at the end of the text.
    out.emplace_back(policy.substr(start, end - start));
    if (end == std::string_view::npos) return out;
    start = end + 2;
  }
}

TEST(ContentSecurityPolicy, SixDirectivesAsCompiled) {
  EXPECT_EQ(directives(compiled_policy()), (std::vector<std::string>{
                                               "default-src 'self' pellarion: asset:",
                                               "script-src 'self' 'wasm-unsafe-eval'",
                                               "style-src 'self' 'unsafe-inline'",
                                               "font-src 'self' data:",
                                               "img-src 'self' data: asset:",
                                               "connect-src 'self' pellarion: asset:",
                                           }));
  EXPECT_FALSE(compiled_policy().ends_with(";"));
  EXPECT_EQ(compiled_policy().find("  "), std::string_view::npos);
}

TEST(ContentSecurityPolicy, DocumentPolicyAddsHashesToScriptSrcOnly) {
  const std::vector<std::string_view> hashes{"'sha256-AAA='", "'sha256-BBB='"};
  const auto parts = directives(policy_for_document(hashes));
  // Fatal, because the checks below index up to parts[5].
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[1], "script-src 'self' 'wasm-unsafe-eval' 'sha256-AAA=' 'sha256-BBB='");
  EXPECT_EQ(parts[0], "default-src 'self' pellarion: asset:");
  EXPECT_EQ(parts[5], "connect-src 'self' pellarion: asset:");
  // Without hashes the document policy must equal the compiled one byte for byte, with no stray
  // space after script-src.
  EXPECT_EQ(policy_for_document({}), compiled_policy());
  EXPECT_EQ(policy_for_document(hashes).find("nonce"), std::string::npos);
}

}  // namespace
}  // namespace pelr::shell
