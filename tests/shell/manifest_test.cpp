/*
 * Pins the constants that give the application its name, version, main window, package details and
 * origin, and checks the shape of the embedded window icon. A deliberate change to one of these
 * values has to be made here as well.
 */
#include "shell/manifest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "updates/semantic_version.h"

namespace pelr::shell {
namespace {

TEST(Manifest, IdentityWindowAndPackage) {
  EXPECT_EQ(kProductName, "Pellarion");
  // 0.1.0: no pre-release, no build metadata.
  EXPECT_EQ(updates::parse_semantic_version(kVersion), (updates::SemanticVersion{0, 1, 0}));
  EXPECT_EQ(kMainWindow.label, "main");
  EXPECT_EQ(kMainWindow.url, "index.html");
  EXPECT_EQ(kMainWindow.title, "Pellarion");
  EXPECT_EQ(kMainWindow.width, 1280);
  EXPECT_EQ(kMainWindow.height, 800);
  EXPECT_EQ(kMainWindow.min_width, 768);
  EXPECT_EQ(kMainWindow.min_height, 600);
  EXPECT_EQ(kPackage.name, "Pellarion");
  EXPECT_EQ(kPackage.authors, "Pellarion");
  EXPECT_EQ(kPackage.package_name, "pelr");
  // 68 characters, 70 bytes: the dash is U+2014.
  EXPECT_EQ(kPackage.description,
            "Pellarion desktop \xE2\x80\x94 local-first legal drafting and matter workspace.");
  EXPECT_EQ(kPackage.description.size(), 70u);
  // A reverse-domain name: it becomes a folder name and a credential-store service.
  EXPECT_EQ(std::ranges::count(kIdentifier, '.'), 2);
  // A slash would turn the single folder name into a nested path.
  EXPECT_EQ(kIdentifier.find('/'), std::string_view::npos);
  EXPECT_EQ(kEntryUrl, std::string(kOrigin) + "/");
}

TEST(Manifest, WindowIconIs32By32Rgba) {
  const auto& icon = window_icon_rgba();
  EXPECT_EQ(icon.size(), 4096u);
  int opaque = 0;
  // Each pixel takes four bytes with alpha last, at offsets 3, 7, 11 and so on; 32 x 32 x 4 gives
  // the 4096 bytes. With 1024 pixels in all, the bounds below rule out both a nearly empty icon
  // and one without any transparency.
  for (std::size_t i = 3; i < icon.size(); i += 4) opaque += icon[i] == 0xff;
  EXPECT_GT(opaque, 50);
  EXPECT_LT(opaque, 1024);
}

}  // namespace
}  // namespace pelr::shell
