#include "shell/manifest.h"

namespace pelr::shell {

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

constexpr Rgba kInk{0x20, 0x1c, 0x17, 0xff};
constexpr Rgba kAccent{0x8d, 0x24, 0x25, 0xff};

// The brand mark at icon size: a paragraph sign in ink above a rounded rule in
// the accent colour, on a transparent ground.
Rgba icon_pixel(int x, int y) {
  // The bowl: a filled half-disc left of the stems.
  const int dx = x - 14;
  const int dy = y - 9;
  const bool bowl = x <= 14 && dx * dx + dy * dy <= 36;
  const bool stems = (x >= 14 && x <= 15 || x >= 19 && x <= 20) && y >= 3 && y <= 23;
  const bool bar = y >= 3 && y <= 4 && x >= 12 && x <= 22;
  if (bowl || stems || bar) return kInk;
  // The rule, with its ends rounded off.
  if (y >= 26 && y <= 28 && x >= 6 && x <= 25) {
    const bool corner = (y != 27) && (x == 6 || x == 25);
    if (!corner) return kAccent;
  }
  return {0, 0, 0, 0};
}

}  // namespace

const std::array<std::uint8_t, kIconSize * kIconSize * 4>& window_icon_rgba() {
  static const auto pixels = [] {
    std::array<std::uint8_t, kIconSize * kIconSize * 4> out{};
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        const Rgba p = icon_pixel(x, y);
        const std::size_t at = static_cast<std::size_t>(y * kIconSize + x) * 4;
        out[at] = p.r;
        out[at + 1] = p.g;
        out[at + 2] = p.b;
        out[at + 3] = p.a;
      }
    }
    return out;
  }();
  return pixels;
}

}  // namespace pelr::shell
