// Where a window the fractional rule sizes goes (desktop_scale.h): the X11
// desktop's s from its texts, the frame assumed at s, a new window fitted
// and kept on its screen, a scale the user chose kept as given, and a window
// moved to a monitor of another density. Expected values are worked out by
// hand from the rule.
#include "platform/desktop_scale.h"

#include <gtest/gtest.h>

#include <string>

namespace ondavel {
namespace {

constexpr TPixelSize kDesign{558, 630};

std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : "(unset)"; }

TEST(ScaledPlacement, GdkScaleFirstThenXftDpiThenOne) {
  struct Case {
    const char* gdk_scale;
    const char* xft_dpi;
    TExactScale scale;
    bool chosen;  // GDK_SCALE decided: kept as given, never fitted
  };
  const TExactScale one{};
  const Case cases[] = {
      {nullptr, nullptr, one, false},
      {"2", nullptr, TExactScale::ForWhole(2), true},
      {"2", "144", TExactScale::ForWhole(2), true},  // GDK_SCALE wins over the resource
      {"1", "192", one, true},                       // also where it asks for less
      {"16", nullptr, TExactScale::ForWhole(16), true},
      // Not a whole number of at least 1: the resource decides.
      {"0", "144", TExactScale::ForDpi(144), false},
      {"1.5", "144", TExactScale::ForDpi(144), false},
      {"-2", "192", TExactScale::ForWhole(2), false},
      {"+2", nullptr, one, false},
      {" 2", nullptr, one, false},
      {"", "120", TExactScale::ForDpi(120), false},
      {"17", "96", one, false},  // beyond what any screen shows
      {"99999999999999999999", nullptr, one, false},
      // Xft.dpi / 96, exactly: 1.25, 1.5, 1.75, 2, 2.5.
      {nullptr, "96", one, false},
      {nullptr, "120", TExactScale::ForDpi(120), false},
      {nullptr, "144", TExactScale::ForDpi(144), false},
      {nullptr, "144.0", TExactScale::ForDpi(144), false},
      {nullptr, "143.9", TExactScale::ForDpi(144), false},  // whole dots per inch
      {nullptr, "168", TExactScale::ForDpi(168), false},
      {nullptr, "192", TExactScale::ForWhole(2), false},
      {nullptr, "240", TExactScale::ForDpi(240), false},
      {nullptr, "100", TExactScale::ForDpi(100), false},  // 25/24
      {nullptr, "72", one, false},                        // never below the design
      {nullptr, "1e300", TExactScale::ForWhole(16), false},  // the largest; the fit lowers it
      // Nothing usable in the resource.
      {nullptr, "0", one, false},
      {nullptr, "-192", one, false},
      {nullptr, "abc", one, false},
      {nullptr, "192dpi", one, false},
      {nullptr, "nan", one, false},
      {nullptr, "inf", one, false},
      {nullptr, "", one, false},
  };
  for (const Case& c : cases) {
    bool chosen = !c.chosen;
    EXPECT_EQ(DesktopExactScale(c.gdk_scale, c.xft_dpi, &chosen), c.scale)
        << "GDK_SCALE=" << Text(c.gdk_scale) << " Xft.dpi=" << Text(c.xft_dpi);
    EXPECT_EQ(chosen, c.chosen) << "GDK_SCALE=" << Text(c.gdk_scale);
  }
  EXPECT_EQ(DesktopExactScale(nullptr, "144"), TExactScale::ForDpi(144));  // no `chosen`
}

TEST(ScaledPlacement, TheAssumedFrameGrowsWithTheScale) {
  EXPECT_EQ(AssumedFrame(TExactScale{}).Top, 32);
  const TFrameExtents at_150 = AssumedFrame(TExactScale::ForDpi(144));
  EXPECT_EQ(at_150.Left, 6);
  EXPECT_EQ(at_150.Top, 48);
  EXPECT_EQ(at_150.Bottom, 6);
  const TFrameExtents at_125 = AssumedFrame(TExactScale::ForDpi(120));
  EXPECT_EQ(at_125.Left, 5);  // 4 x 1.25, the half rounded up
  EXPECT_EQ(at_125.Top, 40);
}

// The assumed frame at 1.5 is 6 + 6 across and 48 + 6 down.
TEST(ScaledPlacement, ANewWindowOpensFittedAndWholeOnItsScreen) {
  const TExactScale s150 = TExactScale::ForDpi(144);
  const TFrameExtents frame = AssumedFrame(s150);
  // 1920 x 1080 less a 40 pixel panel: 837 x 945 and its frame fit, the
  // window placed where asked.
  TScaledPlacement placed =
      PlaceNewWindow(s150, kDesign, TRect{0, 0, 1920, 1040}, frame, TPoint{100, 20});
  EXPECT_EQ(placed.Scale, s150);
  EXPECT_EQ(placed.Size.Logical, kDesign);
  EXPECT_EQ(placed.Size.Device, (TPixelSize{837, 945}));
  EXPECT_EQ(placed.Outer, (TRect{100, 20, 100 + 849, 20 + 999}));
  // Asked to open partly below the panel: moved up until it is inside.
  placed = PlaceNewWindow(s150, kDesign, TRect{0, 0, 1920, 1040}, frame, TPoint{100, 100});
  EXPECT_EQ(placed.Outer.Bottom, 1040);
  EXPECT_EQ(placed.Outer.Top, 1040 - 999);
  // 1366 x 768 less the panel: 728 rows, less the frame at 2 (64 + 8) 656
  // for the client. 2 asks for 1260, lowered in steps of 1/96: 101/96 gives
  // 630 x 101/96 = 662.8 -> 663, too many; 100/96 = 25/24 gives 656.25 ->
  // 656 (no length up to 646 is a multiple of 24).
  const TExactScale s200 = TExactScale::ForWhole(2);
  placed = PlaceNewWindow(s200, kDesign, TRect{0, 0, 1366, 728}, AssumedFrame(s200),
                          TPoint{0, 0});
  EXPECT_EQ(placed.Scale, TExactScale::ForDpi(100));
  EXPECT_EQ(placed.Scale.Block(), 1);
  EXPECT_EQ(placed.Size.Device, (TPixelSize{581, 656}));  // 581.25 across
  EXPECT_EQ(placed.Outer, (TRect{0, 0, 581 + 16, 728}));
}

TEST(ScaledPlacement, AChosenScaleIsKeptAndTheTitleBarStaysInside) {
  // GDK_SCALE=2 on 1366 x 768: 1116 x 1260 as asked, never shrunk; the top
  // left corner inside the work area, the rest below the screen's edge.
  const TExactScale s200 = TExactScale::ForWhole(2);
  const TFrameExtents frame = AssumedFrame(s200);  // 8, 64, 8, 8
  const TScaledPlacement placed =
      PlaceKeptWindow(s200, kDesign, TRect{0, 0, 1366, 728}, frame, TPoint{-50, -300});
  EXPECT_EQ(placed.Scale, s200);
  EXPECT_EQ(placed.Size.Device, (TPixelSize{1116, 1260}));
  EXPECT_EQ(placed.Outer, (TRect{0, 0, 1132, 1332}));
  // Where it fits, it is only moved inside: from the right edge inwards.
  const TScaledPlacement fits =
      PlaceKeptWindow(s200, kDesign, TRect{0, 0, 2560, 1560}, frame, TPoint{2000, 100});
  EXPECT_EQ(fits.Outer, (TRect{2560 - 1132, 100, 2560, 100 + 1332}));
}

TEST(ScaledPlacement, AMoveToAnotherDensityKeepsTheLogicalSize) {
  struct Case {
    const char* what;
    int from_dpi;
    TPixelSize device;  // the client area before, in device pixels
    int to_dpi;
    TRect work_area;
    TExactScale scale;  // after the fit on the new monitor
    TPixelSize moved;
  };
  const TFrameExtents frame{8, 31, 8, 8};
  const TRect large{0, 0, 3840, 2120};
  const Case cases[] = {
      {"1.5 to 2", 144, {837, 945}, 192, large, TExactScale::ForWhole(2), {1116, 1260}},
      {"2 to 1", 192, {1116, 1260}, 96, large, TExactScale{}, {558, 630}},
      {"1.25 to 1.5, resized", 120, {800, 900}, 144, large, TExactScale::ForDpi(144),
       {960, 1080}},
      // 1.5 to a small monitor at 2: 689 rows for the client. The fit
      // lowers s as for a new window there, to 104/96 = 13/12 (636 x 13/12
      // = 689; 105/96 = 35/32 gives 640 x 35/32 = 700), and the logical
      // size 558 x 630 is kept at it: 604.5 and 682.5, rounded up.
      {"1.5 to a small 2", 144, {837, 945}, 192, TRect{0, 0, 1366, 728},
       TExactScale::ForDpi(104), {605, 683}},
  };
  for (const Case& c : cases) {
    const TScaledPlacement placed =
        PlaceMovedWindow(TExactScale::ForDpi(c.from_dpi), TExactScale::ForDpi(c.to_dpi), kDesign,
                         c.device, c.work_area, frame, TPoint{-40, 10});
    EXPECT_EQ(placed.Scale, c.scale) << c.what;
    EXPECT_EQ(placed.Size.Device, c.moved) << c.what;
    // Where Windows suggests, even partly off the monitor (the user is
    // dragging it there).
    EXPECT_EQ(placed.Outer, (TRect{-40, 10, -40 + c.moved.Width + 16, 10 + c.moved.Height + 39}))
        << c.what;
  }
}

}  // namespace
}  // namespace ondavel
