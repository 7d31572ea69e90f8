// The cursor's picture through a viewport at a fractional scale: shown 1:1
// in device pixels, its hotspot where the picture's is, as little of its
// edge left out as that allows.
#include "platform/backends/wayland/cursor.h"

#include <gtest/gtest.h>

namespace ondavel::wayland {
namespace {

TEST(CursorSide, ShowsThePicture1To1WithItsHotspotOnAWholeDevicePixel) {
  for (const std::uint32_t over_120 : {150u, 180u, 210u, 240u, 300u}) {
    const TExactScale s = TExactScale::ForWaylandFraction(over_120);
    const std::int64_t p = s.Numerator();
    const std::int64_t q = s.Denominator();
    for (int length = 1; length <= 96; ++length) {
      for (int hotspot = 0; hotspot < length; ++hotspot) {
        // Fewer than p pixels from the first one on the hotspot's grid:
        // the picture shown whole (below).
        if (length - hotspot % p < p) continue;
        const TCursorSide side = CursorSide(length, hotspot, s);
        const std::string at = std::to_string(over_120) + "/120, " + std::to_string(length) +
                               " pixels, hotspot " + std::to_string(hotspot);
        EXPECT_EQ(side.Source * q, side.Destination * p) << at << ": 1:1";
        EXPECT_EQ(side.Origin + side.Hotspot * p / q, hotspot) << at;
        EXPECT_EQ(side.Hotspot * p % q, 0) << at << ": on a whole device pixel";
        EXPECT_LE(side.Origin + side.Source, length) << at;
        EXPECT_LT(side.Origin, p) << at;
        EXPECT_LT(length - side.Origin - side.Source, p) << at << ": as much as fits";
      }
    }
  }
}

TEST(CursorSide, ATheme32PixelArrowAt150Percent) {
  // Adwaita's arrow nearest 36 (24 x 1.5) is 32 pixels, its hotspot at 5:
  // two columns left of the tip left out, 30 shown in 20 logical pixels.
  EXPECT_EQ(CursorSide(32, 5, TExactScale::ForWaylandFraction(180)), (TCursorSide{2, 30, 20, 2}));
}

TEST(CursorSide, APictureShorterThanTheScalesNumeratorIsShownWholeRounded) {
  // 1.75 = 7/4: 5 pixels, 2.86 logical, shown at 3 (scaled); hotspot 2 at 1.
  EXPECT_EQ(CursorSide(5, 2, TExactScale::ForWaylandFraction(210)), (TCursorSide{0, 5, 3, 1}));
}

}  // namespace
}  // namespace ondavel::wayland
