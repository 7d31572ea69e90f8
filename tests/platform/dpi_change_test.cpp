// A window moved from monitor to monitor of other densities, as the Windows
// window handles WM_DPICHANGED: PlaceMovedWindow from the s it is shown at
// and its client area in device pixels (GetClientRect), on each monitor in
// turn. Its logical size is kept all the way, so a move back gives the same
// window back. Expected values are worked out by hand from the rule.
#include "platform/desktop_scale.h"

#include <gtest/gtest.h>

namespace ondavel {
namespace {

constexpr TPixelSize kDesign{558, 630};
constexpr TRect kLargeWorkArea{0, 0, 3840, 2120};
// AdjustWindowRectExForDpi's frame at 144 dpi, as wine measures it; every
// window here fits with it.
constexpr TFrameExtents kFrame{5, 33, 5, 5};

TScaledPlacement MovedTo(const TScaledPlacement& shown, int dpi) {
  return PlaceMovedWindow(shown.Scale, TExactScale::ForDpi(dpi), kDesign, shown.Size.Device,
                          kLargeWorkArea, kFrame, TPoint{0, 0});
}

TEST(DpiChange, AWindowMovedThroughEveryDensityAndBackIsTheSame) {
  // Opened at 125 %: 560 x 632 logical pixels, the smallest at or above the
  // design whose product with 5/4 is whole.
  const TScaledPlacement opened =
      PlaceNewWindow(TExactScale::ForDpi(120), kDesign, kLargeWorkArea, kFrame, TPoint{0, 0});
  ASSERT_EQ(opened.Size.Device, (TPixelSize{700, 790}));
  struct Stop {
    int dpi;
    TPixelSize device;  // 560 x 632 times dpi / 96
    int block;
  };
  const Stop stops[] = {
      {168, {980, 1106}, 1}, {144, {840, 948}, 1}, {192, {1120, 1264}, 2},
      {240, {1400, 1580}, 2}, {96, {560, 632}, 1}, {288, {1680, 1896}, 3},
      {120, {700, 790}, 1},  // back where it opened
  };
  TScaledPlacement shown = opened;
  for (const Stop& stop : stops) {
    shown = MovedTo(shown, stop.dpi);
    EXPECT_EQ(shown.Scale, TExactScale::ForDpi(stop.dpi)) << stop.dpi << " dpi";
    EXPECT_EQ(shown.Scale.Block(), stop.block) << stop.dpi << " dpi";
    EXPECT_EQ(shown.Size.Device, stop.device) << stop.dpi << " dpi";
  }
}

TEST(DpiChange, TheEdgeBeyondTheLastBlockIsPartOfTheLogicalSize) {
  // At 250 % the window is 1395 x 1575 device pixels, the form 697 x 787 in
  // 2 x 2 blocks and one column and row of edge: the logical size is
  // 558 x 630 from the device size, so at 150 % the window is 837 x 945.
  // From the form's blocks alone (1394 x 1574) it would be 836 x 944.
  const TScaledPlacement at_250 =
      PlaceNewWindow(TExactScale::ForDpi(240), kDesign, kLargeWorkArea, kFrame, TPoint{0, 0});
  ASSERT_EQ(at_250.Size.Device, (TPixelSize{1395, 1575}));
  ASSERT_EQ(FormClientSize(at_250.Size.Device, at_250.Scale.Block()), (TPixelSize{697, 787}));
  EXPECT_EQ(MovedTo(at_250, 144).Size.Device, (TPixelSize{837, 945}));
}

TEST(DpiChange, TheLogicalSizeIsFromTheScaleShownNotFromTheOldDpi) {
  // 192 dpi on a monitor whose work area is 1070 rows high: 1260 rows and
  // the frame do not fit, and s is lowered to 157/96 (630 x 157/96 = 1030.3
  // -> 1030 rows, with 38 of frame 1068; 158/96 gives 1037, with the frame
  // 1075). Moved to a large monitor at 192 dpi: the logical size, 913 x 1030
  // over 157/96, about 558 x 630, doubled.
  const TScaledPlacement small = PlaceNewWindow(TExactScale::ForDpi(192), kDesign,
                                                TRect{0, 0, 1920, 1070}, kFrame, TPoint{0, 0});
  ASSERT_EQ(small.Scale, TExactScale::ForDpi(157));
  ASSERT_EQ(small.Size.Device, (TPixelSize{913, 1030}));
  const TScaledPlacement large = MovedTo(small, 192);
  EXPECT_EQ(large.Scale, TExactScale::ForWhole(2));
  // 913 x 192 / 157 = 1116.5 -> 1117; 1030 x 192 / 157 = 1259.6 -> 1260. From
  // the old DPI's s, 2, the window would stay 913 x 1030 at a scale of 2.
  EXPECT_EQ(large.Size.Device, (TPixelSize{1117, 1260}));
}

}  // namespace
}  // namespace ondavel
