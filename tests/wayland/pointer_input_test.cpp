// The pointer's events as the form's mouse: wl_fixed_t positions rounded
// down to client pixels (also left of and above the window, under the
// implicit grab), the three buttons by their Linux codes, the focus on the
// window's own surface, and buttons held when the pointer leaves.
#include "platform/backends/wayland/pointer_input.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "tests/wayland/recording_side.h"

namespace ondavel::wayland {
namespace {

using Calls = std::vector<std::string>;

constexpr std::int32_t Fixed(double pixels) { return static_cast<std::int32_t>(pixels * 256); }

TEST(FixedToClient, IsTheFloorOfTheFixedPointValue) {
  const struct {
    std::int32_t fixed;
    std::int64_t client;
  } cases[] = {
      {0, 0},          {1, 0},          {255, 0},         {256, 1},
      {Fixed(557.99609375), 557},       {Fixed(558), 558},
      {-1, -1},        {Fixed(-0.5), -1}, {-256, -1},     {-257, -2},
      {INT32_MIN, -(std::int64_t{1} << 23)}, {INT32_MAX, (std::int64_t{1} << 23) - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedToClient(c.fixed), c.client) << c.fixed;
}

TEST(ButtonOf, NamesTheThreeButtonsAndNoOther) {
  const struct {
    std::uint32_t code;
    bool known;
    TMouseButton button;
  } cases[] = {
      {BTN_LEFT, true, mbLeft},   {BTN_RIGHT, true, mbRight}, {BTN_MIDDLE, true, mbMiddle},
      {BTN_SIDE, false, mbLeft},  {BTN_EXTRA, false, mbLeft}, {0, false, mbLeft},
  };
  for (const auto& c : cases) {
    TMouseButton b = mbLeft;
    EXPECT_EQ(ButtonOf(c.code, b), c.known) << c.code;
    if (c.known) {
      EXPECT_EQ(b, c.button) << c.code;
    }
  }
}

class PointerInputTest : public ::testing::Test {
 protected:
  TRecordingSide side;
  TPointerInput pointer{side};
};

TEST_F(PointerInputTest, ADragGoesOnOutsideTheWindowInClientPixels) {
  pointer.Enter(true, Fixed(10.5), Fixed(20.25));
  pointer.Button(BTN_LEFT, true);
  pointer.Motion(Fixed(-0.5), Fixed(-3.75));  // left of and above, under the grab
  pointer.Motion(Fixed(600.5), Fixed(700));   // right of and below
  pointer.Button(BTN_LEFT, false);
  EXPECT_EQ(side.Take(), (Calls{"MouseMove 10,20", "MouseDown left 10,20", "MouseMove -1,-4",
                                "MouseMove 600,700", "MouseUp left 600,700"}));
}

TEST_F(PointerInputTest, EachButtonGoesDownAndUpWhereThePointerIs) {
  pointer.Enter(true, Fixed(1), Fixed(2));
  side.Take();
  pointer.Button(BTN_RIGHT, true);
  pointer.Button(BTN_MIDDLE, true);
  pointer.Motion(Fixed(3), Fixed(4));
  pointer.Button(BTN_RIGHT, false);
  pointer.Button(BTN_MIDDLE, false);
  EXPECT_EQ(side.Take(), (Calls{"MouseDown right 1,2", "MouseDown middle 1,2", "MouseMove 3,4",
                                "MouseUp right 3,4", "MouseUp middle 3,4"}));
}

TEST_F(PointerInputTest, OtherButtonsAndReleasesOfButtonsNotHeldArePassedOver) {
  pointer.Enter(true, 0, 0);
  side.Take();
  pointer.Button(BTN_SIDE, true);
  pointer.Button(BTN_SIDE, false);
  pointer.Button(BTN_LEFT, false);  // pressed on the decoration, say
  EXPECT_TRUE(side.Take().empty());
}

TEST_F(PointerInputTest, ALeaveWhileButtonsAreHeldReleasesThemWhereThePointerWasLast) {
  pointer.Enter(true, Fixed(5), Fixed(6));
  pointer.Button(BTN_LEFT, true);
  pointer.Button(BTN_RIGHT, true);
  pointer.Motion(Fixed(7), Fixed(8));
  side.Take();
  pointer.Leave();
  EXPECT_EQ(side.Take(), (Calls{"ReleaseButtonsUp none 7,8"}));
  // Off the window's surface: its moves and presses are passed over.
  pointer.Motion(Fixed(1), Fixed(1));
  pointer.Button(BTN_MIDDLE, true);
  EXPECT_TRUE(side.Take().empty());
  // Back again: the buttons are no longer held, a release is passed over.
  pointer.Enter(true, Fixed(9), Fixed(9));
  pointer.Button(BTN_LEFT, false);
  EXPECT_EQ(side.Take(), (Calls{"MouseMove 9,9"}));
}

TEST_F(PointerInputTest, ALeaveWithNoButtonHeldSaysNothing) {
  pointer.Enter(true, Fixed(5), Fixed(6));
  side.Take();
  pointer.Leave();
  EXPECT_TRUE(side.Take().empty());
}

TEST_F(PointerInputTest, EventsOnAnotherSurfaceSuchAsTheDecorationAreIgnored) {
  pointer.Enter(false, Fixed(5), Fixed(6));
  pointer.Motion(Fixed(7), Fixed(8));
  pointer.Button(BTN_LEFT, true);
  pointer.Button(BTN_LEFT, false);
  pointer.Leave();
  EXPECT_TRUE(side.Take().empty());
  // From the decoration straight onto the window: only the window's events.
  pointer.Enter(false, 0, 0);
  pointer.Enter(true, Fixed(1), Fixed(1));
  pointer.Button(BTN_LEFT, true);
  EXPECT_EQ(side.Take(), (Calls{"MouseMove 1,1", "MouseDown left 1,1"}));
}

TEST_F(PointerInputTest, AtAFractionalScaleADragIsInDevicePixelsOverN) {
  // 1.5 (N = 1): the device pixel a logical position lies in, exactly:
  // logical 67.33203125 is device 100.998, pixel 100.
  pointer.SetScale(TExactScale::ForWaylandFraction(180), 1);
  pointer.Enter(true, Fixed(67.33203125), Fixed(68));
  pointer.Button(BTN_LEFT, true);
  pointer.Motion(Fixed(-0.5), Fixed(0.6640625));  // device -0.75, 0.996: left of the window
  pointer.Button(BTN_LEFT, false);
  EXPECT_EQ(side.Take(), (Calls{"MouseMove 100,102", "MouseDown left 100,102", "MouseMove -1,0",
                                "MouseUp left -1,0"}));
  // 2.5 (N = 2): device 5 and 4 are client 2, 3 is 1, -1 is -1.
  pointer.SetScale(TExactScale::ForWaylandFraction(300), 2);
  pointer.Enter(true, Fixed(2), Fixed(1.6));
  pointer.Motion(Fixed(-0.25), Fixed(1.99609375));  // device -0.625 and 4.990
  EXPECT_EQ(side.Take(), (Calls{"MouseMove 2,1", "MouseMove -1,2"}));
  // Back to a whole scale's units (the whole path's): client pixels.
  pointer.SetScale(TExactScale{}, 1);
  pointer.Motion(Fixed(2.5), Fixed(-0.5));
  EXPECT_EQ(side.Take(), (Calls{"MouseMove 2,-1"}));
}

}  // namespace
}  // namespace ondavel::wayland
