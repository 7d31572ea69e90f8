// Rectangle arithmetic that the widget kit and the presenter share: what is
// left of rectangles once a hole is taken out, and the bounds of many, over
// a table of holes inside, across, beside and around them.
#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace ondavel {
namespace {

// How many of `rects` hold each pixel of a 12 x 12 grid.
std::vector<int> Coverage(const std::vector<TRect>& rects) {
  std::vector<int> count(144, 0);
  for (const TRect& r : rects)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        if (r.Contains(x, y)) ++count[static_cast<std::size_t>(y * 12 + x)];
  return count;
}

TEST(Geometry, SubtractLeavesEveryPixelOutsideTheHoleOnceAndNoneInside) {
  const std::vector<TRect> from{TRect{1, 1, 9, 7}, TRect{8, 6, 11, 11}};  // overlapping
  const TRect holes[] = {
      {3, 2, 5, 4},      // inside the first
      {0, 0, 12, 12},    // around both
      {7, 5, 10, 9},     // across both
      {-4, 3, 2, 5},     // over an edge
      {20, 20, 30, 30},  // beside
      {4, 4, 4, 9},      // empty
  };
  const std::vector<int> before = Coverage(from);
  for (const TRect& hole : holes) {
    const std::vector<TRect> left = Subtract(from, hole);
    const std::vector<int> after = Coverage(left);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * 12 + x);
        ASSERT_EQ(after[i], hole.Contains(x, y) ? 0 : before[i])
            << "hole " << hole.Left << "," << hole.Top << " at " << x << "," << y;
      }
    for (const TRect& r : left) EXPECT_FALSE(r.IsEmpty());
  }
  EXPECT_EQ(Subtract(from, TRect{20, 20, 30, 30}), from) << "a hole beside keeps them as they are";
  EXPECT_TRUE(Subtract({}, TRect{0, 0, 5, 5}).empty());
}

TEST(Geometry, BoundsHoldEveryRectangleAndNoMore) {
  EXPECT_EQ(Bounds({}), TRect{});
  EXPECT_EQ(Bounds({TRect{2, 3, 4, 5}}), (TRect{2, 3, 4, 5}));
  EXPECT_EQ(Bounds({TRect{2, 3, 4, 5}, TRect{-1, 7, 0, 9}, TRect{3, 0, 10, 1}}),
            (TRect{-1, 0, 10, 9}));
}

}  // namespace
}  // namespace ondavel
