// Lines on the canvas against the closed-form line rule, pixel for pixel:
// lines wholly inside the clip (drawn without any division), clipped ones in
// 64-bit arithmetic, and ones whose end points lie so far out that only
// 128-bit arithmetic holds their products. The rule here needs no integer
// wider than 64 bits, so it holds on every target.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace ondavel {
namespace {

constexpr TPixel kInk = 0x123456;

// floor((2*i*dmin + dmaj) / (2*dmaj)) for 0 <= i, 0 <= dmin <= dmaj < 2^40,
// without any product wider than 64 bits: the product i * (2*dmin) is built
// bit by bit as a quotient and remainder by 2*dmaj (multiplication by
// doubling), so the quotient never exceeds i.
std::int64_t MinorOffset(std::int64_t i, std::int64_t dmin, std::int64_t dmaj) {
  const std::int64_t divisor = 2 * dmaj;
  std::int64_t quotient = 0;
  std::int64_t remainder = 0;  // always below divisor
  auto add = [&](std::int64_t v) {  // v <= divisor
    remainder += v;
    if (remainder >= divisor) {
      remainder -= divisor;
      ++quotient;
    }
  };
  for (int bit = 62; bit >= 0; --bit) {
    quotient *= 2;  // (quotient, remainder) doubled
    add(remainder);
    if ((i >> bit) & 1) add(2 * dmin);
  }
  add(dmaj);
  return quotient;
}

// The rule as written: pixel i of n = max(|dx|, |dy|) on the major axis, the
// minor offset floor((2*i*dmin + dmaj) / (2*dmaj)), kept where it is inside
// the clip. Walks the clip's extent along the major axis, so far lines cost
// no more than near ones here either.
std::uint64_t DrawByTheRule(TBitmap& target, TPoint origin, TRect clip, TPoint from, TPoint to) {
  const std::int64_t x0 = origin.X + from.X;
  const std::int64_t y0 = origin.Y + from.Y;
  const std::int64_t dx = to.X - from.X;
  const std::int64_t dy = to.Y - from.Y;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  const std::int64_t n = adx > ady ? adx : ady;
  if (n == 0) return 0;
  const bool x_major = adx >= ady;
  const std::int64_t dmaj = x_major ? adx : ady;
  const std::int64_t dmin = x_major ? ady : adx;
  const std::int64_t sa = (x_major ? dx : dy) > 0 ? 1 : -1;
  const std::int64_t sb = (x_major ? dy : dx) > 0 ? 1 : (x_major ? dy : dx) < 0 ? -1 : 0;
  const std::int64_t a0 = x_major ? x0 : y0;
  const std::int64_t b0 = x_major ? y0 : x0;
  std::uint64_t count = 0;
  const std::int64_t first = x_major ? clip.Left : clip.Top;
  const std::int64_t last = x_major ? clip.Right : clip.Bottom;
  for (std::int64_t a = first; a < last; ++a) {
    const std::int64_t i = (a - a0) * sa;
    if (i < 0 || i >= n) continue;
    const std::int64_t b = b0 + sb * MinorOffset(i, dmin, dmaj);
    const std::int64_t x = x_major ? a : b;
    const std::int64_t y = x_major ? b : a;
    if (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom) continue;
    target.Row(y)[x] = kInk;
    ++count;
  }
  return count;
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
    EXPECT_EQ(canvas.PenPos().X, to.X);
    EXPECT_EQ(canvas.PenPos().Y, to.Y);
  }
}

}  // namespace
}  // namespace ondavel
