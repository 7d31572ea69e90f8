// Where a desktop window goes: a scale the user chose (GDK_SCALE) kept as
// given, the window moved until its title bar is in the work area, and the
// move inside the work area itself. The fractional rule's own table (s, N,
// the sizes, the fit) is in fractional_scale_test.cpp; placing a new window
// and a moved one in scaled_placement_test.cpp.
#include "platform/desktop_scale.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ondavel {
namespace {

constexpr TPixelSize kDesign{558, 630};  // the client area at start, in logical pixels

// The netbook: larger than the work area even at 1, its top-left corner
// (and the title bar) on the screen, not shrunk.
TEST(DesktopScale, AWindowLargerThanTheScreenKeepsItsTitleBarOnIt) {
  const TScaledPlacement placed = PlaceNewWindow(TExactScale{}, kDesign, TRect{0, 0, 1024, 560},
                                                 TFrameExtents{8, 31, 8, 8}, TPoint{600, 300});
  EXPECT_EQ(placed.Scale, TExactScale{});
  EXPECT_EQ(placed.Size.Device, kDesign);
  EXPECT_EQ(placed.Outer, (TRect{1024 - 574, 0, 1024, 669}));
}

// GDK_SCALE as the user set it: never lowered, the window moved (not shrunk)
// until its title bar is in the work area. The frames are openbox's, which
// does not grow with the scale.
TEST(DesktopScale, AKeptScaleMovesTheWindowUntilItsTitleBarIsInside) {
  struct Case {
    const char* what;
    std::int64_t scale;
    TRect work;
    TFrameExtents frame;
    TPoint top_left;
    TRect outer;
  };
  const Case cases[] = {
      // 1116 + 2 wide and 1260 + 26 + 5 high, centred on a 1920 x 1080
      // screen: its top above the screen's, moved down to row 0.
      {"2 on 1920x1080", 2, {0, 0, 1920, 1080}, {1, 26, 1, 5}, {401, -105},
       {401, 0, 401 + 1118, 1291}},
      // 8928 + 2 wide and 10080 + 32 + 5 high: its top-left corner at the
      // screen's.
      {"16 on 3840x2160", 16, {0, 0, 3840, 2160}, {1, 32, 1, 5}, {-2545, -3976},
       {0, 0, 8930, 10117}},
      // A panel along the top and a window put past the bottom right: moved
      // left until its right edge is in, and down to the panel's edge.
      {"2 below a panel", 2, {0, 40, 1920, 1080}, {1, 26, 1, 5}, {1500, 900},
       {1920 - 1118, 40, 1920, 40 + 1291}},
      // Where it fits at the scale it stays where it was put.
      {"3 on 3840x2160", 3, {0, 0, 3840, 2160}, {1, 32, 1, 5}, {100, 50},
       {100, 50, 100 + 1676, 50 + 1927}},
  };
  for (const Case& c : cases) {
    const TScaledPlacement placed =
        PlaceKeptWindow(TExactScale::ForWhole(c.scale), kDesign, c.work, c.frame, c.top_left);
    EXPECT_EQ(placed.Scale, TExactScale::ForWhole(c.scale)) << c.what;
    EXPECT_EQ(placed.Outer, c.outer) << c.what;
  }
}

TEST(DesktopScale, KeepInsideMovesAsLittleAsItTakes) {
  const TRect work{100, 0, 1100, 800};  // a task bar of 100 pixels on the left
  struct Case {
    TRect outer;
    TRect kept;
  };
  const Case cases[] = {
      {{200, 100, 700, 600}, {200, 100, 700, 600}},      // inside already
      {{0, 100, 500, 600}, {100, 100, 600, 600}},        // under the task bar
      {{900, 500, 1400, 1000}, {600, 300, 1100, 800}},   // past the bottom right
      {{-50, -70, 450, 430}, {100, 0, 600, 500}},        // above and left
      {{500, 500, 1700, 1400}, {100, 0, 1300, 900}},     // larger: top-left inside
  };
  for (const Case& c : cases) {
    const TRect kept = KeepInside(c.outer, work);
    EXPECT_EQ(kept, c.kept) << c.outer.Left << "," << c.outer.Top;
  }
}

}  // namespace
}  // namespace ondavel
