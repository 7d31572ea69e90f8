// The canvas's lines and rectangles, pixel by pixel, against the closed-form
// line rule; and clipping that visits only what can be seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "platform/bitmap.h"
#include "platform/widgets/canvas.h"
#include "tests/support/line_rule.h"

namespace ondavel {
namespace {

using Pixel = std::pair<std::int64_t, std::int64_t>;

// The pixels the line rule sets from (x0, y0) to (x1, y1) that lie inside the
// box [0, width) x [0, height), moved by (dx, dy).
std::set<Pixel> RulePixels(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                           std::int64_t width, std::int64_t height, std::int64_t dx,
                           std::int64_t dy) {
  std::set<Pixel> out;
  const test_support::TLineRule rule(x0, y0, x1, y1);
  for (const auto& [x, y] : rule.PixelsInside(0, 0, width, height)) out.insert({x + dx, y + dy});
  return out;
}

std::set<Pixel> Painted(TConstBitmapView b, TPixel background) {
  std::set<Pixel> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.At(x, y) != background) out.insert({x, y});
  return out;
}

// An area at (8, 6) of a larger bitmap, clipped to itself.
struct Surface {
  TBitmap bitmap;
  TCanvas canvas;
  Surface(int width = 40, int height = 30) : bitmap(width + 16, height + 12, 0) {
    canvas.Attach(bitmap, {8, 6}, {8, 6, 8 + width, 6 + height});
    canvas.Pen.Color = 0x0000FF;
  }
};

TEST(CanvasLine, EveryOctantFollowsTheClosedFormAndLeavesTheEndPixel) {
  const std::pair<int, int> ends[] = {{17, 5},  {5, 17},  {-5, 17}, {-17, 5}, {-17, -5},
                                      {-5, -17}, {5, -17}, {17, -5}, {9, 9},   {-9, 9},
                                      {12, 0},   {0, -12}, {7, 2},   {2, 7},   {1, 0}};
  for (const auto& [dx, dy] : ends) {
    Surface s(48, 40);
    s.canvas.MoveTo(24, 20);
    s.canvas.LineTo(24 + dx, 20 + dy);
    EXPECT_EQ(Painted(s.bitmap, 0), RulePixels(24, 20, 24 + dx, 20 + dy, 48, 40, 8, 6))
        << dx << "," << dy;
    EXPECT_EQ(s.bitmap.At(32 + dx, 26 + dy), 0u) << "end pixel drawn for " << dx << "," << dy;
    // The end is the pen position: a line of one pixel from there sets just
    // the end pixel.
    s.canvas.LineTo(24 + dx + 1, 20 + dy);
    std::set<Pixel> continued = RulePixels(24, 20, 24 + dx, 20 + dy, 48, 40, 8, 6);
    continued.insert({32 + dx, 26 + dy});
    EXPECT_EQ(Painted(s.bitmap, 0), continued) << "pen left elsewhere for " << dx << "," << dy;
  }
}

TEST(CanvasLine, AZeroLengthLineDrawsNothing) {
  Surface s;
  s.canvas.MoveTo(3, 3);
  s.canvas.LineTo(3, 3);
  EXPECT_TRUE(Painted(s.bitmap, 0).empty());
}

TEST(CanvasLine, ClippedLinesDrawExactlyTheirVisiblePixels) {
  // Lines that start or end far outside; the visible pixels are those of the
  // whole line that fall inside the area, and only those are visited.
  const std::int64_t far = 2'000'000'000;
  const std::int64_t lines[][4] = {
      {5, 10, 30, far},     {5, 10, 30, -far},   {-far, 3, far, 20},   {30, -far, 2, 29},
      {-7, -7, 50, 40},     {39, 29, -1, -1},    {0, 15, 40, 15},      {-far, 15, far, 15},
      {20, -far, 20, far},  {far, far, -far, -far}, {-3, 40, 45, -10}, {38, 0, 38, 1000}};
  for (const auto& l : lines) {
    Surface s;
    s.canvas.MoveTo(l[0], l[1]);
    s.canvas.LineTo(l[2], l[3]);
    const std::set<Pixel> painted = Painted(s.bitmap, 0);
    EXPECT_EQ(s.canvas.PixelsWritten(), painted.size());
    EXPECT_EQ(painted, RulePixels(l[0], l[1], l[2], l[3], 40, 30, 8, 6))
        << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3];
  }
}

TEST(CanvasLine, AFarLineMatchesTheRuleWhereItCrossesTheArea) {
  // From (10, 5) to row 2,000,000,000: x-major is impossible, so the line is
  // y-major and crosses the area over rows 5..29, advancing x by
  // floor((2*i*dx + dy) / (2*dy)) with dx = 1,000,000,000.
  Surface s;
  const std::int64_t dy = 2'000'000'000 - 5;
  s.canvas.MoveTo(10, 5);
  s.canvas.LineTo(10 + 1'000'000'000, 2'000'000'000);
  std::set<Pixel> expected;
  for (std::int64_t i = 0; i < 25; ++i) {
    const std::int64_t x = 10 + (2 * i * 1'000'000'000 + dy) / (2 * dy);
    if (x < 40) expected.insert({x + 8, 5 + i + 6});
  }
  EXPECT_EQ(Painted(s.bitmap, 0), expected);
}

TEST(CanvasRectangle, OutlineInPenInsideInBrushRightAndBottomExclusive) {
  // A sample square at (27, 20): corners (25, 18) and (29, 22).
  TBitmap b(60, 40, 0);
  TCanvas c;
  c.Attach(b, {0, 0}, b.Bounds());
  c.Pen.Color = 0x0000FF;   // red
  c.Brush.Color = 0xF0F0F0; // face
  c.Rectangle(25, 18, 29, 22);
  for (int y = 16; y < 24; ++y) {
    for (int x = 23; x < 31; ++x) {
      const bool inside = x >= 25 && x <= 28 && y >= 18 && y <= 21;
      const bool edge = x == 25 || x == 28 || y == 18 || y == 21;
      const TPixel want = !inside ? 0u : edge ? 0xFF0000u : 0xF0F0F0u;
      EXPECT_EQ(b.At(x, y), want) << x << "," << y;
    }
  }
}

TEST(CanvasRectangle, CornersNearThe32BitLimitDoNotWrap) {
  TBitmap b(20, 20, 0);
  TCanvas c;
  c.Attach(b, {0, 0}, b.Bounds());
  c.Rectangle(5, std::int64_t{INT32_MAX} - 2, 9, std::int64_t{INT32_MAX} + 2);
  c.Rectangle(5, std::int64_t{INT32_MIN} - 2, 9, std::int64_t{INT32_MIN} + 2);
  c.Rectangle(9, 5, 5, 9);  // empty: right edge before left
  EXPECT_TRUE(Painted(b, 0).empty());
  EXPECT_EQ(c.PixelsWritten(), 0u);
}

}  // namespace
}  // namespace ondavel
