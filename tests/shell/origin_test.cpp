/*
 * Tests two decisions about addresses. is_app_uri says whether an address belongs to the
 * application's own content, and origin_of shows the scheme, host and port of an address.
 * opener_refusal decides which addresses may be handed on to be opened outside, and gives the
 * refusal text for the rest.
 */
#include "shell/origin.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/opener_rule.h"

namespace pelr::shell {
namespace {

TEST(Origin, OnlyTheApplicationsOwnContentIsTheApplication) {
  struct Case {
    std::string_view uri;
    bool app;
  };
  for (const auto& c : std::vector<Case>{
           {"pellarion://app/index.html", true},
           {"pellarion://app", true},
           {"pellarion://app/matters/1?tab=chat#top", true},
           {"PELLARION://APP/index.html", true},
           {"pellarion://app/../../etc/passwd", true},
           // Text that starts like the origin but names another one.
           {"pellarion://app.evil.example/index.html", false},
           {"pellarion://application/index.html", false},
           {"pellarion://app:8080/index.html", false},
           {"pellarion://user@app/index.html", false},
           {"pellarion://evil/index.html", false},
           {"pellarion:app/index.html", false},
           {"https://app/index.html", false},
           {"http://localhost/", false},
           {"about:blank", false},
           {"data:text/html,<p>x</p>", false},
           {"", false},
           {"not a uri", false},
       }) {
    // Scheme and host must match in full, in any letter case, and a port or user name makes it
    // another origin. The path plays no part, which is why even "/../../etc/passwd" under the
    // right host still counts as the application.
    EXPECT_EQ(is_app_uri(c.uri), c.app) << c.uri;
  }
}

TEST(Origin, ParsedParts) {
  EXPECT_EQ(origin_of("HTTPS://Example.COM:8443/a?b"), (Origin{"https", "example.com", 8443}));
  // A port of -1 means that the address names none.
  EXPECT_EQ(origin_of("pellarion://app/x"), (Origin{"pellarion", "app", -1}));
  // A mailto address has no host and a relative path has no scheme, so neither has an origin.
  EXPECT_EQ(origin_of("mailto:someone@example.com"), std::nullopt);
  EXPECT_EQ(origin_of("/relative/path"), std::nullopt);
}

TEST(OpenerRule, OnlyWebAndMailAddressesOpen) {
  struct Case {
    std::string_view url;
    bool opens;
  };
  for (const auto& c : std::vector<Case>{
           {"https://console.example.com/keys", true},
           {"http://example.com", true},
           {"HTTPS://EXAMPLE.COM/", true},
           {"mailto:support@example.com", true},
           {"MAILTO:support@example.com", true},
           {"tel:+15551234", false},
           {"file:///etc/passwd", false},
           {"/home/user/contract.pdf", false},
           {"javascript:alert(1)", false},
           {"pellarion://app/index.html", false},
           {"smb://server/share", false},
           {"https:///no-host", false},
           {"mailto:", false},
           {"", false},
       }) {
    const auto refusal = opener_refusal(c.url);
    EXPECT_EQ(!refusal.has_value(), c.opens) << c.url;
    if (refusal) {
      // The text repeats the address exactly as it was given, without normalising it.
      EXPECT_EQ(*refusal, "Not allowed to open url " + std::string(c.url));
    }
  }
}

}  // namespace
}  // namespace pelr::shell
