#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/app_version.h"

namespace pelr::shell {

// The application's compiled configuration. Every value here is fixed at build
// time; nothing is read from a file or the environment at run time, so a change
// means a new build. Plain constants: safe from any thread.

inline constexpr std::string_view kProductName = "Pellarion";
inline constexpr std::string_view kVersion = base::kAppVersion;
// Names the data folder under $XDG_DATA_HOME and the credential-store service.
inline constexpr std::string_view kIdentifier = "app.pellarion.desktop";

struct PackageRecord {
  std::string_view name;
  std::string_view version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

inline constexpr PackageRecord kPackage{
    .name = kProductName,
    .version = kVersion,
    .authors = "Pellarion",
    .description = "Pellarion desktop \u2014 local-first legal drafting and matter workspace.",
    .package_name = "pelr",
};

// The one window. Everything not listed is the toolkit's default: resizable,
// decorated, shown and focused at creation, placed by the window manager.
struct WindowConfig {
  std::string_view label;
  std::string_view url;  // relative to the application's own origin
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
};

inline constexpr WindowConfig kMainWindow{
    .label = "main",
    .url = "index.html",
    .title = kProductName,
    .width = 1280,
    .height = 800,
    .min_width = 768,
    .min_height = 600,
};

// The custom URI scheme that serves the front end. The application's own
// origin is kScheme "://" kHost; nothing else is ever shown in the window.
inline constexpr std::string_view kScheme = "pellarion";
inline constexpr std::string_view kHost = "app";
inline constexpr std::string_view kOrigin = "pellarion://app";
// The window opens at the origin's root, which serves the entry document
// (kMainWindow.url), so the front end's router starts at its own "/" route.
inline constexpr std::string_view kEntryUrl = "pellarion://app/";

// The updater section (endpoint, public key, target) lives with the updater:
// updates/update_config.h, compiled in like everything here.

// The default window icon: 32 x 32 pixels, 8-bit RGBA, rows top to bottom.
inline constexpr int kIconSize = 32;
const std::array<std::uint8_t, kIconSize * kIconSize * 4>& window_icon_rgba();

}  // namespace pelr::shell
