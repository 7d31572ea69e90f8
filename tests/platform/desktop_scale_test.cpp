// The desktop scale rule: the scale a density asks for, lowered until the
// whole window (its 558 x 630 client area at start and its frame) fits the
// work area of its monitor, never below 1; where a window opens and where it
// goes when it moves to a monitor of another density.
#include "platform/desktop_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ondavel {
namespace {

constexpr int kClientWidth = 558;  // the client area at start
constexpr int kClientHeight = 630;

// A monitor as Windows 10 shows it at this density: the task bar along the
// bottom, 40 pixels at 96 dpi, and the frame of a sizeable window with a
// caption, 8 pixels at the sides and bottom and 31 at the top at 96 dpi,
// both growing with the density.
struct TMonitor {
  int width;
  int height;
  int dpi;

  double Factor() const { return dpi / 96.0; }
  TRect WorkArea() const {
    return TRect{0, 0, width, height - static_cast<int>(std::lround(40 * Factor()))};
  }
  TFrameExtents Frame() const {
    const int side = static_cast<int>(std::lround(8 * Factor()));
    return TFrameExtents{side, static_cast<int>(std::lround(31 * Factor())), side, side};
  }
};

std::string Describe(const TMonitor& m) {
  return std::to_string(m.width) + "x" + std::to_string(m.height) + " at " +
         std::to_string(m.dpi) + " dpi";
}

TEST(DesktopScale, TheWindowFitsTheScreensSchoolsHave) {
  struct Case {
    TMonitor monitor;
    int scale;  // the window is then 558 N x 630 N screen pixels
  };
  const Case cases[] = {
      {{1366, 768, 96}, 1},    // the cheapest laptop at 100 %
      {{1920, 1080, 120}, 1},  // 125 % asks for 1 (1.25, rounded)
      // 150 % asks for 2, but 1260 rows and a frame are more than the 1020
      // the work area has: 1.
      {{1920, 1080, 144}, 1},
      {{1920, 1080, 192}, 1},  // 200 %: the same
      // 2 x 630 + 62 + 16 = 1338 rows of the 1520: 2.
      {{2560, 1600, 192}, 2},
      {{3840, 2160, 192}, 2},
      // 300 % asks for 3: 3 x 630 + 93 + 24 = 2007 rows of the 2040: 3.
      {{3840, 2160, 288}, 3},
      // Even 1 does not fit the 560 rows: 1, the window larger than the
      // screen.
      {{1024, 600, 96}, 1},
  };
  for (const Case& c : cases) {
    const TMonitor& m = c.monitor;
    EXPECT_EQ(FittingScale(ScaleForDpi(m.dpi), kClientWidth, kClientHeight, m.WorkArea(),
                           m.Frame()),
              c.scale)
        << Describe(m);
  }
}

TEST(DesktopScale, TheFrameCountsToTheLastPixel) {
  // A work area exactly as large as the window at 2 (client and frame),
  // then one pixel too narrow or too low.
  const TFrameExtents frame{8, 31, 8, 8};
  const int width = 2 * kClientWidth + 16;
  const int height = 2 * kClientHeight + 39;
  EXPECT_EQ(FittingScale(2, kClientWidth, kClientHeight, TRect{0, 0, width, height}, frame), 2);
  EXPECT_EQ(FittingScale(2, kClientWidth, kClientHeight, TRect{0, 0, width - 1, height}, frame),
            1);
  EXPECT_EQ(FittingScale(2, kClientWidth, kClientHeight, TRect{0, 0, width, height - 1}, frame),
            1);
  // A work area that does not start at the screen's corner (a task bar on
  // the left or at the top) counts by its size alone.
  EXPECT_EQ(FittingScale(2, kClientWidth, kClientHeight,
                         TRect{100, 48, 100 + width, 48 + height}, frame),
            2);
  // The largest scale that fits, not only the one asked for or 1: 4 asked
  // for on a screen where 3 fits.
  EXPECT_EQ(FittingScale(4, kClientWidth, kClientHeight, TRect{0, 0, 3840, 2160}, frame), 3);
}

TEST(DesktopScale, NeverBelowOneNorAboveTheLargest) {
  const TRect huge{0, 0, 1 << 30, 1 << 30};
  EXPECT_EQ(FittingScale(0, kClientWidth, kClientHeight, huge, {}), 1);
  EXPECT_EQ(FittingScale(-5, kClientWidth, kClientHeight, huge, {}), 1);
  EXPECT_EQ(FittingScale(1000, kClientWidth, kClientHeight, huge, {}), kLargestDesktopScale);
  EXPECT_EQ(FittingScale(3, kClientWidth, kClientHeight, TRect{}, {}), 1);  // no work area
  // Sizes near the 32-bit limit, as a broken window system might report.
  EXPECT_EQ(FittingScale(16, 2147483647, 2147483647, huge, {2147483647, 2147483647, 0, 0}), 1);
}

TEST(DesktopScale, DensityAsksForItsScaleHalvesUp) {
  struct Case {
    double dpi;
    int scale;
  };
  const Case cases[] = {
      {96, 1},  {120, 1},   {143.9, 1}, {144, 2},  {192, 2},  {239, 2},
      {240, 3}, {288, 3},   {480, 5},   {40, 1},   {1535, 16}, {1584, 16},
      // A density beyond any screen's asks for the largest scale (the fit
      // then lowers it), as the densities below it do: never for less.
      {5000, 16}, {1e300, 16},
      // Not a density.
      {0, 1},   {-192, 1},  {NAN, 1},   {INFINITY, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
}

TEST(DesktopScale, GdkScaleFirstThenXftDpiThenOne) {
  struct Case {
    const char* gdk_scale;
    const char* xft_dpi;
    int scale;
    bool chosen;  // GDK_SCALE decided: kept as given, never fitted
  };
  const Case cases[] = {
      {nullptr, nullptr, 1, false},
      {"2", nullptr, 2, true},
      {"2", "96", 2, true},    // GDK_SCALE wins over the resource
      {"1", "192", 1, true},   // also where it asks for less
      {"3", "192", 3, true},
      {"16", nullptr, 16, true},
      // Not a whole number of at least 1: the resource decides.
      {"0", "192", 2, false},
      {"1.5", "192", 2, false},
      {"-2", "192", 2, false},
      {"+2", nullptr, 1, false},
      {" 2", nullptr, 1, false},
      {"2x", nullptr, 1, false},
      {"", "192", 2, false},
      {"17", "96", 1, false},  // beyond what any screen shows
      {"99999999999999999999", nullptr, 1, false},
      // Xft.dpi / 96, halves rounded up.
      {nullptr, "96", 1, false},
      {nullptr, "120", 1, false},  // 1.25
      {nullptr, "143.9", 1, false},
      {nullptr, "144", 2, false},  // 1.5
      {nullptr, "192", 2, false},
      {nullptr, "192.0", 2, false},
      {nullptr, "240", 3, false},  // 2.5
      {nullptr, "288", 3, false},
      {nullptr, "40", 1, false},   // below 48 rounds to 0: still 1
      {nullptr, "1e300", 16, false},  // the largest, which the fit lowers
      // Nothing usable in the resource.
      {nullptr, "0", 1, false},
      {nullptr, "-192", 1, false},
      {nullptr, "abc", 1, false},
      {nullptr, "192dpi", 1, false},
      {nullptr, "nan", 1, false},
      {nullptr, "inf", 1, false},
      {nullptr, "", 1, false},
  };
  for (const Case& c : cases) {
    bool chosen = !c.chosen;
    EXPECT_EQ(DesktopScale(c.gdk_scale, c.xft_dpi, &chosen), c.scale)
        << "GDK_SCALE=" << (c.gdk_scale ? c.gdk_scale : "(unset)")
        << " Xft.dpi=" << (c.xft_dpi ? c.xft_dpi : "(unset)");
    EXPECT_EQ(chosen, c.chosen) << "GDK_SCALE=" << (c.gdk_scale ? c.gdk_scale : "(unset)");
  }
}

TEST(DesktopScale, ANewWindowOpensWholeOnItsScreen) {
  const TMonitor laptop{1920, 1080, 144};
  // Placed by the window system with its bottom below the task bar: moved
  // up, not shrunk, at scale 1 (558 + 12 + 12 wide, 630 + 47 + 12 high).
  TWindowPlacement placed = PlaceNewWindow(ScaleForDpi(laptop.dpi), kClientWidth, kClientHeight,
                                           laptop.WorkArea(), laptop.Frame(), TPoint{100, 600});
  EXPECT_EQ(placed.Scale, 1);
  EXPECT_EQ(placed.Outer, (TRect{100, 1020 - 689, 100 + 582, 1020}));

  // Where it fits it stays where it was put.
  placed = PlaceNewWindow(2, kClientWidth, kClientHeight, TRect{0, 0, 2560, 1520},
                          TFrameExtents{16, 62, 16, 16}, TPoint{200, 50});
  EXPECT_EQ(placed.Scale, 2);
  EXPECT_EQ(placed.Outer, (TRect{200, 50, 200 + 1148, 50 + 1338}));

  // The netbook: larger than the work area, its top-left corner (and the
  // title bar) on the screen.
  placed = PlaceNewWindow(1, kClientWidth, kClientHeight, TRect{0, 0, 1024, 560},
                          TFrameExtents{8, 31, 8, 8}, TPoint{600, 300});
  EXPECT_EQ(placed.Scale, 1);
  EXPECT_EQ(placed.Outer, (TRect{1024 - 574, 0, 1024, 669}));
}

// GDK_SCALE as the user set it: never lowered, the window moved (not shrunk)
// until its title bar is in the work area. The frames are openbox's, which
// does not grow with the scale.
TEST(DesktopScale, AKeptScaleMovesTheWindowUntilItsTitleBarIsInside) {
  struct Case {
    const char* what;
    int scale;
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
    const TWindowPlacement placed =
        PlaceKeptWindow(c.scale, kClientWidth, kClientHeight, c.work, c.frame, c.top_left);
    EXPECT_EQ(placed.Scale, c.scale) << c.what;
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

// A window moved to a monitor of another density (Windows' WM_DPICHANGED):
// the rule runs again with the new monitor's density, work area and frame,
// and the client area keeps its size in client pixels. The window goes where
// the window system suggests (the user may be dragging it).
TEST(DesktopScale, AMoveToAnotherDensityFitsTheNewMonitor) {
  struct Case {
    TMonitor to;
    int client_width;
    int client_height;
    int scale;
  };
  const Case cases[] = {
      // From a 96 dpi monitor to a 4K one at 200 %: doubled.
      {{3840, 2160, 192}, kClientWidth, kClientHeight, 2},
      // From a 4K one at 200 % (N = 2) to the laptop at 150 %: its density
      // asks for 2, which would grow past the work area: 1.
      {{1920, 1080, 144}, kClientWidth, kClientHeight, 1},
      // A window the user made larger: the fit counts its size now.
      {{3840, 2160, 288}, 1200, 700, 2},
      {{3840, 2160, 288}, kClientWidth, kClientHeight, 3},
      {{1024, 600, 96}, kClientWidth, kClientHeight, 1},
  };
  for (const Case& c : cases) {
    const TPoint suggested{c.to.width / 4, 10};
    const TWindowPlacement placed =
        PlaceWindow(ScaleForDpi(c.to.dpi), c.client_width, c.client_height, c.to.WorkArea(),
                    c.to.Frame(), suggested);
    EXPECT_EQ(placed.Scale, c.scale) << Describe(c.to);
    const TFrameExtents f = c.to.Frame();
    EXPECT_EQ(placed.Outer,
              (TRect{suggested.X, suggested.Y,
                     suggested.X + c.client_width * c.scale + f.Left + f.Right,
                     suggested.Y + c.client_height * c.scale + f.Top + f.Bottom}))
        << Describe(c.to);
    if (c.scale > 1) {
      EXPECT_LE(placed.Outer.Height(), c.to.WorkArea().Height()) << Describe(c.to);
      EXPECT_LE(placed.Outer.Width(), c.to.WorkArea().Width()) << Describe(c.to);
    }
  }
}

}  // namespace
}  // namespace ondavel
