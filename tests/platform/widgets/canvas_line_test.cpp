// Lines on the canvas against the closed-form line rule, pixel for pixel:
// lines wholly inside the clip (drawn without any division), clipped ones in
// 64-bit arithmetic, and ones whose end points lie so far out that only
// 128-bit arithmetic holds their products. The rule (tests/support) needs no
// integer wider than 64 bits, so it holds on every target.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/bitmap.h"
#include "platform/widgets/canvas.h"
#include "tests/support/line_rule.h"

namespace ondavel {
namespace {

constexpr TPixel kInk = 0x123456;

// The rule drawn into target: the line's pixels inside the clip, in ink.
std::uint64_t DrawByTheRule(TBitmap& target, TPoint origin, TRect clip, TPoint from, TPoint to) {
  const test_support::TLineRule rule(origin.X + from.X, origin.Y + from.Y, origin.X + to.X,
                                     origin.Y + to.Y);
  const auto pixels = rule.PixelsInside(clip.Left, clip.Top, clip.Right, clip.Bottom);
  for (const test_support::TRulePixel& p : pixels) target.Row(p.y)[p.x] = kInk;
  return pixels.size();
}

TEST(LineTo, MatchesTheLineRuleOverRandomLinesNearAndFar) {
  std::mt19937_64 random(4242);
  auto pick = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  // End points inside and around the area, a billion pixels out (64-bit
  // clipping), and at the ends of the 32-bit range (128-bit clipping).
  auto coordinate = [&]() -> std::int64_t {
    switch (pick(0, 5)) {
      case 0: case 1: case 2: return pick(-8, 48);
      case 3: return pick(-1'000'000'000, 1'000'000'000);
      case 4: return pick(0, 1) ? INT32_MAX - pick(0, 3) : INT32_MIN + pick(0, 3);
      default: return pick(INT32_MIN, INT32_MAX) + pick(-2, 2);
    }
  };

  TBitmap drawn(48, 40);
  TBitmap expected(48, 40);
  TCanvas canvas;
  canvas.Pen.Color = 0x563412;  // kInk as a colour value
  for (int line = 0; line < 20'000; ++line) {
    const TPoint origin{pick(0, 8), pick(0, 8)};
    const TRect clip{pick(0, 20), pick(0, 15), pick(20, 48), pick(15, 40)};
    const TPoint from{coordinate(), coordinate()};
    const TPoint to{coordinate(), coordinate()};
    const TPoint next{coordinate(), coordinate()};
    drawn = TBitmap(drawn.Width(), drawn.Height());
    expected = TBitmap(expected.Width(), expected.Height());
    canvas.Attach(drawn, origin, clip);
    canvas.MoveTo(from.X, from.Y);
    canvas.LineTo(to.X, to.Y);
    const std::uint64_t count = DrawByTheRule(expected, origin, clip, from, to);
    ASSERT_EQ(drawn.Pixels(), expected.Pixels())
        << "line " << line << " from (" << from.X << ", " << from.Y << ") to (" << to.X << ", "
        << to.Y << "), origin (" << origin.X << ", " << origin.Y << ")";
    ASSERT_EQ(canvas.PixelsWritten(), count) << "line " << line;
    // The end became the pen position, also where it lies far outside the
    // clip: the next line starts there.
    canvas.LineTo(next.X, next.Y);
    const std::uint64_t both = count + DrawByTheRule(expected, origin, clip, to, next);
    ASSERT_EQ(drawn.Pixels(), expected.Pixels())
        << "line " << line << " continued from (" << to.X << ", " << to.Y << ") to (" << next.X
        << ", " << next.Y << ")";
    ASSERT_EQ(canvas.PixelsWritten(), both) << "line " << line << " continued";
  }
}

}  // namespace
}  // namespace ondavel
