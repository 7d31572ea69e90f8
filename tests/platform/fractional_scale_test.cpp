// The fractional rule (desktop_scale.h): the desktop's scale as an exact
// fraction, N = floor(s), the size a window opens at in logical and device
// pixels, the form's client area inside it, the fit to the work area in steps
// of 1/96, a change of s while running, and the pointer. Every expected value
// below is worked out by hand from the rule, never taken from the code.
#include "platform/desktop_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ondavel {
namespace {

constexpr TPixelSize kDesign{558, 630};  // the window's design size, in logical pixels

std::string Describe(const TExactScale& s) {
  return std::to_string(s.Numerator()) + "/" + std::to_string(s.Denominator());
}

// "Whole" is decided on the fraction the desktop gives: the same s from
// each source, in lowest terms, and 1 <= s <= 16 whatever was given.
TEST(FractionalScale, TheScaleIsTheExactFractionTheDesktopGives) {
  struct Case {
    const char* what;
    TExactScale scale;
    std::int64_t numerator;
    std::int64_t denominator;
    bool whole;
    int block;
  };
  const Case cases[] = {
      {"96 dpi", TExactScale::ForDpi(96), 1, 1, true, 1},
      {"120 dpi", TExactScale::ForDpi(120), 5, 4, false, 1},
      {"144 dpi", TExactScale::ForDpi(144), 3, 2, false, 1},
      {"191 dpi", TExactScale::ForDpi(191), 191, 96, false, 1},  // just below 2
      {"192 dpi", TExactScale::ForDpi(192), 2, 1, true, 2},
      {"240 dpi", TExactScale::ForDpi(240), 5, 2, false, 2},
      {"288 dpi", TExactScale::ForDpi(288), 3, 1, true, 3},
      {"1535 dpi", TExactScale::ForDpi(1535), 1535, 96, false, 15},
      {"120/120", TExactScale::ForWaylandFraction(120), 1, 1, true, 1},
      {"132/120", TExactScale::ForWaylandFraction(132), 11, 10, false, 1},  // 1.1
      {"180/120", TExactScale::ForWaylandFraction(180), 3, 2, false, 1},
      {"240/120", TExactScale::ForWaylandFraction(240), 2, 1, true, 2},
      {"360/120", TExactScale::ForWaylandFraction(360), 3, 1, true, 3},
      {"whole 2", TExactScale::ForWhole(2), 2, 1, true, 2},
      // Below 1 is 1: a density under 96 dpi, a fraction under 120, none.
      {"72 dpi", TExactScale::ForDpi(72), 1, 1, true, 1},
      {"0 dpi", TExactScale::ForDpi(0), 1, 1, true, 1},
      {"-192 dpi", TExactScale::ForDpi(-192), 1, 1, true, 1},
      {"119/120", TExactScale::ForWaylandFraction(119), 1, 1, true, 1},
      {"whole 0", TExactScale::ForWhole(0), 1, 1, true, 1},
      // Above the largest scale, the largest.
      {"1536 dpi", TExactScale::ForDpi(1536), 16, 1, true, 16},
      {"huge dpi", TExactScale::ForDpi(std::numeric_limits<std::int64_t>::max()), 16, 1, true,
       16},
      {"1921/120", TExactScale::ForWaylandFraction(1921), 16, 1, true, 16},
      {"whole 17", TExactScale::ForWhole(17), 16, 1, true, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.scale.Numerator(), c.numerator) << c.what;
    EXPECT_EQ(c.scale.Denominator(), c.denominator) << c.what;
    EXPECT_EQ(c.scale.IsWhole(), c.whole) << c.what;
    EXPECT_EQ(c.scale.Block(), c.block) << c.what;
  }
  // The same s, whichever way the desktop says it.
  EXPECT_EQ(TExactScale::ForDpi(144), TExactScale::ForWaylandFraction(180));
  EXPECT_EQ(TExactScale::ForDpi(192), TExactScale::ForWhole(2));
  EXPECT_EQ(TExactScale::ForDpi(96), TExactScale{});
  EXPECT_FALSE(TExactScale::ForDpi(120) == TExactScale::ForDpi(121));
}

// The size a window opens at, and the form inside it, at each scale.
TEST(FractionalScale, AWindowOpensAtItsDesignSizeTimesTheScale) {
  struct Case {
    const char* what;
    TExactScale scale;
    TPixelSize logical;
    TPixelSize device;
    int block;
    TPixelSize form;
  };
  const Case cases[] = {
      {"1", TExactScale::ForDpi(96), {558, 630}, {558, 630}, 1, {558, 630}},
      // 558 x 1.25 and 630 x 1.25 are not whole; 560 and 632 are the first
      // that are.
      {"1.25", TExactScale::ForDpi(120), {560, 632}, {700, 790}, 1, {700, 790}},
      {"1.5", TExactScale::ForWaylandFraction(180), {558, 630}, {837, 945}, 1, {837, 945}},
      {"1.75", TExactScale::ForDpi(168), {560, 632}, {980, 1106}, 1, {980, 1106}},
      {"2", TExactScale::ForWhole(2), {558, 630}, {1116, 1260}, 2, {558, 630}},
      // One device column and one row left over: the edge.
      {"2.5", TExactScale::ForDpi(240), {558, 630}, {1395, 1575}, 2, {697, 787}},
      {"3", TExactScale::ForWaylandFraction(360), {558, 630}, {1674, 1890}, 3, {558, 630}},
      // 100 dpi, 25/24: no length from 558 to 574 nor from 630 to 646 is a
      // multiple of 24; 581.25 and 656.25 rounded.
      {"25/24", TExactScale::ForDpi(100), {558, 630}, {581, 656}, 1, {581, 656}},
      // 111 dpi, 37/32: each way on its own. Across, no multiple of 32 (645.1875
      // rounded); down, 640.
      {"37/32", TExactScale::ForDpi(111), {558, 640}, {645, 740}, 1, {645, 740}},
      // 122/120, 61/60: 567.3 and 640.5, the half rounded up.
      {"61/60", TExactScale::ForWaylandFraction(122), {558, 630}, {567, 641}, 1, {567, 641}},
  };
  for (const Case& c : cases) {
    const TScaledWindowSize size = ScaledWindowSize(kDesign, c.scale);
    EXPECT_EQ(size.Logical, c.logical) << c.what;
    EXPECT_EQ(size.Device, c.device) << c.what;
    EXPECT_EQ(c.scale.Block(), c.block) << c.what;
    EXPECT_EQ(FormClientSize(size.Device, c.scale.Block()), c.form) << c.what;
  }
  // The design is the caller's: a 1 x 1 one at 1.25 is 4 x 4, 5 x 5 device.
  EXPECT_EQ(ScaledWindowSize(TPixelSize{1, 1}, TExactScale::ForDpi(120)),
            (TScaledWindowSize{{4, 4}, {5, 5}}));
}

// A monitor with a task bar along the bottom (40 pixels at 96 dpi) and a
// frame of a 30 pixel title bar and 1 pixel borders at 96 dpi, both at the
// monitor's density, rounded half up: the frame does not follow the lowered
// scale, since the window system draws it.
struct TMonitor {
  int width;
  int height;
  int dpi;
};

TFrameExtents FrameAt(int dpi) {
  switch (dpi) {
    case 96: return {1, 30, 1, 1};
    case 120: return {1, 38, 1, 1};   // 37.5 and 1.25
    case 144: return {2, 45, 2, 2};   // 1.5
    case 168: return {2, 53, 2, 2};   // 52.5 and 1.75
    case 192: return {2, 60, 2, 2};
    default: return {3, 75, 3, 3};    // 240: 2.5
  }
}

TRect WorkAreaOf(const TMonitor& m) {
  const int task_bar = 40 * m.dpi / 96;  // whole at every density here
  return TRect{0, 0, m.width, m.height - task_bar};
}

TEST(FractionalScale, TheFitLowersTheScaleInStepsOfOneNinetySixth) {
  struct Case {
    TMonitor monitor;
    int lowered_dpi;  // the fitted s is this / 96
    TPixelSize device;
    int block;
  };
  const Case cases[] = {
      // 1366 x 768: 728 rows of work area at 96 dpi, 718 at 120, 708 at 144,
      // 698 at 168, 688 at 192.
      {{1366, 768, 96}, 96, {558, 630}, 1},  // 630 + 31 rows
      // 829 rows asked for, 718 there: 679 for the client. 103/96 gives
      // 675.94 -> 676 rows; 104/96 = 13/12 gives 636 x 13/12 = 689.
      {{1366, 768, 120}, 103, {599, 676}, 1},
      // 661 for the client: 101/96 gives 662.81 -> 663, 100/96 = 25/24 656.
      {{1366, 768, 144}, 100, {581, 656}, 1},
      // 643 for the client: 98/96 = 49/48 gives 643.125 -> 643, just in;
      // 99/96 = 33/32 would be 640 x 33/32 = 660.
      {{1366, 768, 168}, 98, {570, 643}, 1},
      // 626 for the client: not even 630 at 1; 1, larger than the screen.
      {{1366, 768, 192}, 96, {558, 630}, 1},
      // 1920 x 1080: 1040, 1030, 1020, 1010, 1000 rows.
      {{1920, 1080, 96}, 96, {558, 630}, 1},
      {{1920, 1080, 120}, 120, {700, 790}, 1},
      {{1920, 1080, 144}, 144, {837, 945}, 1},  // 945 + 47 = 992: no lowering
      // 955 for the client: 145/96 gives 951.56 -> 952; 146/96 = 73/48 958.
      {{1920, 1080, 168}, 145, {843, 952}, 1},
      // 938 for the client: 143/96 gives 938.44 -> 938, just in; 144/96 945.
      {{1920, 1080, 192}, 143, {831, 938}, 1},
      // 2560 x 1440: 1400, 1390, 1380, 1370, 1360 rows: every s fits.
      {{2560, 1440, 96}, 96, {558, 630}, 1},
      {{2560, 1440, 120}, 120, {700, 790}, 1},
      {{2560, 1440, 144}, 144, {837, 945}, 1},
      {{2560, 1440, 168}, 168, {980, 1106}, 1},  // 1106 + 55 = 1161
      {{2560, 1440, 192}, 192, {1116, 1260}, 2},  // 1260 + 62 = 1322
      {{2560, 1600, 96}, 96, {558, 630}, 1},
      {{2560, 1600, 120}, 120, {700, 790}, 1},
      {{2560, 1600, 144}, 144, {837, 945}, 1},
      {{2560, 1600, 168}, 168, {980, 1106}, 1},
      {{2560, 1600, 192}, 192, {1116, 1260}, 2},
      // 1500 rows, 1422 for the client: 2.5 asks for 1575; 217/96 gives
      // 1424.06 -> 1424; 216/96 = 9/4 gives 632 x 9/4 = 1422 exactly, and
      // across 560 x 9/4 = 1260. Lowered, still N = 2.
      {{2560, 1600, 240}, 216, {1260, 1422}, 2},
      {{3840, 2160, 96}, 96, {558, 630}, 1},
      {{3840, 2160, 120}, 120, {700, 790}, 1},
      {{3840, 2160, 144}, 144, {837, 945}, 1},
      {{3840, 2160, 168}, 168, {980, 1106}, 1},
      {{3840, 2160, 192}, 192, {1116, 1260}, 2},
  };
  for (const Case& c : cases) {
    const TMonitor& m = c.monitor;
    const std::string what = std::to_string(m.width) + "x" + std::to_string(m.height) + " at " +
                             std::to_string(m.dpi) + " dpi";
    const TExactScale fitted =
        FittingExactScale(TExactScale::ForDpi(m.dpi), kDesign, WorkAreaOf(m), FrameAt(m.dpi));
    EXPECT_EQ(fitted, TExactScale::ForDpi(c.lowered_dpi)) << what << ": " << Describe(fitted);
    EXPECT_EQ(ScaledWindowSize(kDesign, fitted).Device, c.device) << what;
    EXPECT_EQ(fitted.Block(), c.block) << what;
  }
}

TEST(FractionalScale, TheFitCountsTheFrameToTheLastPixel) {
  // 837 x 945 at 1.5 with a frame of 4 x 47: a work area of exactly 841 x
  // 992 keeps 1.5; one pixel less either way lowers it.
  const TExactScale wanted = TExactScale::ForDpi(144);
  const TFrameExtents frame = FrameAt(144);
  EXPECT_EQ(FittingExactScale(wanted, kDesign, TRect{0, 0, 841, 992}, frame), wanted);
  EXPECT_EQ(FittingExactScale(wanted, kDesign, TRect{100, 40, 941, 1032}, frame), wanted);
  EXPECT_FALSE(FittingExactScale(wanted, kDesign, TRect{0, 0, 840, 992}, frame) == wanted);
  EXPECT_FALSE(FittingExactScale(wanted, kDesign, TRect{0, 0, 841, 991}, frame) == wanted);
  // No work area at all, or a frame near the 32-bit limit: 1.
  EXPECT_EQ(FittingExactScale(wanted, kDesign, TRect{}, frame), TExactScale{});
  EXPECT_EQ(FittingExactScale(TExactScale::ForWhole(16), kDesign, TRect{0, 0, 1 << 30, 1 << 30},
                              TFrameExtents{2147483647, 2147483647, 0, 0}),
            TExactScale{});
}

// Wayland's configured logical size times s, half away from zero.
TEST(FractionalScale, ALogicalLengthRoundsHalfAwayFromZero) {
  struct Case {
    std::int32_t logical;
    TExactScale scale;
    std::int64_t device;
  };
  const Case cases[] = {
      {558, TExactScale::ForWaylandFraction(150), 698},   // 697.5
      {-558, TExactScale::ForWaylandFraction(150), -698},
      {3, TExactScale::ForWaylandFraction(150), 4},       // 3.75
      {1, TExactScale::ForWaylandFraction(150), 1},       // 1.25
      {631, TExactScale::ForWaylandFraction(180), 947},   // 946.5
      {773, TExactScale::ForWaylandFraction(180), 1160},  // 1159.5
      {630, TExactScale::ForWaylandFraction(122), 641},   // 640.5
      {0, TExactScale::ForWaylandFraction(180), 0},
      {2147483647, TExactScale::ForWhole(16), std::int64_t{2147483647} * 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeviceLength(c.logical, c.scale), c.device) << c.logical << " x " << Describe(c.scale);
  // A size past 32 bits saturates.
  EXPECT_EQ(DeviceSize(TPixelSize{2147483647, 1280}, TExactScale::ForWhole(16)),
            (TPixelSize{2147483647, 20480}));
}

// Windows' WM_DPICHANGED: the client area keeps its logical size.
TEST(FractionalScale, AChangeOfScaleKeepsTheLogicalSize) {
  struct Case {
    int from_dpi;
    int to_dpi;
    TPixelSize device;
    TPixelSize moved;
  };
  const Case cases[] = {
      {144, 192, {837, 945}, {1116, 1260}},  // 558 x 630 logical
      {192, 96, {1116, 1260}, {558, 630}},
      {120, 144, {700, 790}, {840, 948}},    // 560 x 632: not the 837 x 945 of opening
      {168, 120, {980, 1106}, {700, 790}},
      {144, 120, {837, 945}, {698, 788}},    // 697.5 and 787.5
      {96, 120, {558, 630}, {698, 788}},
      // Made larger by the user, to no whole logical size: 701 x 1.6 =
      // 1121.6, 791 x 1.6 = 1265.6.
      {120, 192, {701, 791}, {1122, 1266}},
      {120, 120, {701, 791}, {701, 791}},
      {96, 1536, {2147483647, 630}, {2147483647, 10080}},  // saturates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceSizeAfterScaleChange(TExactScale::ForDpi(c.from_dpi),
                                         TExactScale::ForDpi(c.to_dpi), c.device),
              c.moved)
        << c.from_dpi << " -> " << c.to_dpi << " dpi";
  }
  // There and back again at the design size: the same pixels.
  const TExactScale from = TExactScale::ForDpi(144);
  const TExactScale to = TExactScale::ForDpi(96);
  EXPECT_EQ(DeviceSizeAfterScaleChange(to, from, DeviceSizeAfterScaleChange(from, to, {837, 945})),
            (TPixelSize{837, 945}));
}

TEST(FractionalScale, ThePointerMapsDownToItsClientPixel) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t device;
    int block;
    std::int64_t client;
  };
  const Case cases[] = {
      {0, 2, 0},       {1, 2, 0},     {2, 2, 1},
      {1393, 2, 696},  // at 2.5 the last device column of the form's last pixel
      {1394, 2, 697},  // the edge: past the form's 697 columns
      {2, 3, 0},       {3, 3, 1},     {837, 1, 837},
      {-1, 2, -1},     {-2, 2, -1},   {-3, 2, -2},  {-1, 3, -1}, {-3, 3, -1}, {-4, 3, -2},
      {kMax, 3, kMax / 3}, {kMin, 2, kMin / 2},  {kMin, 3, kMin / 3 - 1},
      {5, 0, 5},  // no block is 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClientPixel(c.device, c.block), c.client) << c.device << " / " << c.block;
}

// wl_fixed counts 1/256 of a logical pixel.
TEST(FractionalScale, AWaylandPositionMapsExactlyToItsDevicePixel) {
  struct Case {
    std::int32_t fixed;
    int over_120;
    std::int64_t device;
  };
  const Case cases[] = {
      {0, 180, 0},
      {256, 180, 1},    // 1.5
      {170, 180, 0},    // 0.99609375
      {171, 180, 1},    // 1.001953125
      {-1, 180, -1},
      {-171, 180, -2},  // -1.001953125
      {558 * 256, 150, 697},  // 697.5
      {557 * 256 + 255, 300, 1394},  // 557.996 x 2.5 = 1394.99: the edge column
      {2147483647, 1920, 134217727},   // 134217727.94
      {-2147483647 - 1, 1920, -134217728},
      {-2147483647 - 1, 180, -12582912},
      {-2147483647, 150, -10485760},  // -10485759.995
  };
  for (const Case& c : cases) {
    const TExactScale s = TExactScale::ForWaylandFraction(c.over_120);
    EXPECT_EQ(DevicePositionFromWaylandFixed(c.fixed, s), c.device)
        << c.fixed << " at " << c.over_120 << "/120";
  }
}

TEST(FractionalScale, ThePagesBlockIsTheFloorOfItsPixelRatio) {
  struct Case {
    double ratio;
    int block;
  };
  const Case cases[] = {
      {1, 1},    {1.25, 1}, {1.5, 1}, {1.75, 1}, {1.9999, 1}, {2, 2}, {2.5, 2},
      {3, 3},    {16, 16},  {100, 16}, {INFINITY, 16},
      {0.5, 1},  {0, 1},    {-2, 1},  {NAN, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(BlockForPixelRatio(c.ratio), c.block) << c.ratio;
}

}  // namespace
}  // namespace ondavel
