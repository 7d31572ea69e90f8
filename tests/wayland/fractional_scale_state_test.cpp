// The window's sizes at a compositor's preferred fractional scale, from the
// events as compositors send them: the scale before the first configure
// (KWin 5.27 sends 120 first, then the output's), the configured logical
// sizes, a new preferred scale while shown, and the largest sizes.
#include "platform/backends/wayland/fractional_scale_state.h"

#include <gtest/gtest.h>

#include "platform/backends/wayland/toplevel_state.h"

namespace ondavel::wayland {
namespace {

constexpr TPixelSize kDesign{558, 630};

TEST(FractionalScaleState, OpensAtTheDesignSizeTimesTheLastScaleBeforeTheFirstConfigure) {
  const struct {
    std::uint32_t second;  // after 120
    TPixelSize logical;
    TPixelSize form;
    int block;
  } cases[] = {
      {150, {560, 632}, {700, 790}, 1},
      {180, {558, 630}, {837, 945}, 1},
      {240, {558, 630}, {558, 630}, 2},
      {300, {558, 630}, {697, 787}, 2},  // 1395 x 1575: an edge of one device pixel
  };
  for (const auto& c : cases) {
    TFractionalScaleState state(kDesign);
    EXPECT_FALSE(state.PreferredScale(120)) << "120 is where it starts";
    EXPECT_TRUE(state.PreferredScale(c.second));
    state.Configure(0, 0);  // the window's own size
    EXPECT_EQ(state.Logical(), c.logical) << c.second;
    EXPECT_EQ(state.Form(), c.form) << c.second;
    EXPECT_EQ(state.Block(), c.block) << c.second;
    // KWin's configure after the first buffer repeats the logical size.
    state.Configure(c.logical.Width, c.logical.Height);
    EXPECT_EQ(state.Form(), c.form) << c.second;
  }
}

TEST(FractionalScaleState, WithoutAPreferredScaleTheWindowIsAtOne) {
  TFractionalScaleState state(kDesign);
  state.Configure(0, 0);
  EXPECT_EQ(state.Logical(), kDesign);
  EXPECT_EQ(state.Device(), kDesign);
  EXPECT_EQ(state.Block(), 1);
}

TEST(FractionalScaleState, AConfiguredSizeIsLogicalItsDeviceSizeRoundedHalfAwayFromZero) {
  TFractionalScaleState state(kDesign);
  state.PreferredScale(180);
  state.Configure(0, 0);
  state.Configure(1280, 763);  // maximised under KWin at 1.5
  EXPECT_EQ(state.Device(), (TPixelSize{1920, 1145}));
  EXPECT_EQ(state.Form(), (TPixelSize{1920, 1145}));
  state.Configure(0, 401);  // a side of 0 is left as it is
  EXPECT_EQ(state.Logical(), (TPixelSize{1280, 401}));
  EXPECT_EQ(state.Device(), (TPixelSize{1920, 602}));
}

TEST(FractionalScaleState, ANewScaleWhileShownKeepsTheLogicalSize) {
  TFractionalScaleState state(kDesign);
  state.PreferredScale(150);
  state.Configure(0, 0);
  state.Shown();  // its first buffer
  ASSERT_EQ(state.Logical(), (TPixelSize{560, 632}));
  // To an output at 2: the same logical size, not the design's at 2.
  EXPECT_TRUE(state.PreferredScale(240));
  EXPECT_EQ(state.Logical(), (TPixelSize{560, 632}));
  EXPECT_EQ(state.Device(), (TPixelSize{1120, 1264}));
  EXPECT_EQ(state.Form(), (TPixelSize{560, 632}));
  EXPECT_EQ(state.Block(), 2);
  EXPECT_FALSE(state.PreferredScale(240)) << "the same scale again changes nothing";
  // And to 1.75: 980 x 1106 device pixels, N = 1.
  EXPECT_TRUE(state.PreferredScale(210));
  EXPECT_EQ(state.Form(), (TPixelSize{980, 1106}));
  EXPECT_EQ(state.Block(), 1);
}

// The protocol leaves the order to the compositor: a preferred scale after
// a first configure of 0 x 0, but before the first buffer, still gives the
// opening size at that scale (560 x 632 at 1.25, shown 1:1 as 700 x 790),
// not the design's 558 x 630 made 697.5 x 787.5 and resampled.
TEST(FractionalScaleState, AScaleAfterAnEmptyConfigureStillOpensAtTheRightSize) {
  const struct {
    std::uint32_t scale;
    TPixelSize logical;
    TPixelSize device;
  } cases[] = {
      {150, {560, 632}, {700, 790}},
      {180, {558, 630}, {837, 945}},
      {210, {560, 632}, {980, 1106}},
  };
  for (const auto& c : cases) {
    TFractionalScaleState state(kDesign);
    state.Configure(0, 0);
    EXPECT_TRUE(state.PreferredScale(c.scale)) << c.scale;
    EXPECT_EQ(state.Logical(), c.logical) << c.scale;
    EXPECT_EQ(state.Device(), c.device) << c.scale;
  }
  // Once a configure has given a size, a new scale keeps it.
  TFractionalScaleState state(kDesign);
  state.Configure(600, 0);
  state.PreferredScale(150);
  EXPECT_EQ(state.Logical(), (TPixelSize{600, 630}));
  EXPECT_EQ(state.Device(), (TPixelSize{750, 788}));  // 787.5, half away from zero
}

TEST(FractionalScaleState, TheFormsSidesStayWithinTheLargestSide) {
  for (const std::uint32_t scale : {120u, 150u, 180u, 210u, 300u, 16u * 120}) {
    TFractionalScaleState state(kDesign);
    state.PreferredScale(scale);
    state.Configure(1 << 30, 1 << 30);
    const TPixelSize form = state.Form();
    EXPECT_EQ(form.Width, form.Height);
    EXPECT_LE(form.Width, kLargestSide) << scale;
    // The largest such: one logical pixel more would pass it.
    const std::int64_t one_more = DeviceLength(state.Logical().Width + 1, state.Scale());
    EXPECT_GT(one_more / state.Block(), kLargestSide) << scale;
  }
}

}  // namespace
}  // namespace ondavel::wayland
