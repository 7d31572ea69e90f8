#include "platform/widgets/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "base/int128.h"

namespace ondavel {

namespace {

// 128 bits hold any product of two of the canvas's coordinates.
using Wide = TInt128;

// Floor and ceiling of a / b for b > 0.
template <class Int>
Int FloorDiv(Int a, Int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
template <class Int>
Int CeilDiv(Int a, Int b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

std::int64_t Sign(std::int64_t v) { return (v > 0) - (v < 0); }

template <class Int>
std::int64_t ClampToRange(Int v, std::int64_t lo, std::int64_t hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return static_cast<std::int64_t>(v);
}

// The visible run of a line: steps lo .. hi along the major axis, and at step
// lo the minor offset f = floor((2*lo*dmin + dmaj) / (2*dmaj)) with its
// remainder.
struct TRun {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  std::int64_t f = 0;
  std::int64_t rem = 0;
};

// Narrows run.lo .. run.hi to the steps whose minor offset f(i) lies in
// [m, big_m], and sets f and rem for the first of them; false if none does.
// Int is wide enough for every product formed.
template <class Int>
bool ClipMinor(std::int64_t dmaj, std::int64_t dmin, std::int64_t m, std::int64_t big_m,
               TRun& run) {
  if (dmin == 0) {
    if (m > 0 || big_m < 0) return false;
  } else {
    const Int two_maj = Int{2} * dmaj;
    const Int two_min = Int{2} * dmin;
    // f(i) >= m  <=>  2*i*dmin + dmaj >= 2*dmaj*m
    run.lo = ClampToRange<Int>(std::max<Int>(run.lo, CeilDiv<Int>(two_maj * m - dmaj, two_min)),
                               run.lo, run.hi + 1);
    // f(i) <= M  <=>  2*i*dmin + dmaj <= 2*dmaj*(M+1) - 1
    run.hi = ClampToRange<Int>(
        std::min<Int>(run.hi, FloorDiv<Int>(two_maj * (Int{big_m} + 1) - dmaj - 1, two_min)),
        run.lo - 1, run.hi);
    if (run.lo > run.hi) return false;
  }
  const Int start = Int{2} * run.lo * dmin + dmaj;
  run.f = static_cast<std::int64_t>(start / (Int{2} * dmaj));
  run.rem = static_cast<std::int64_t>(start % (Int{2} * dmaj));
  return true;
}

// Below this every product ClipMinor forms fits in 64 bits.
constexpr std::int64_t kNarrow = std::int64_t{1} << 30;

bool IsNarrow(std::int64_t v) { return v > -kNarrow && v < kNarrow; }

}  // namespace

void TCanvas::Attach(TBitmapView target, TPoint origin, TRect clip) {
  target_ = target;
  origin_ = origin;
  clip_ = Intersect(clip, target.Bounds());
  pen_ = {};
  written_ = 0;
}

void TCanvas::LineTo(std::int64_t x, std::int64_t y) {
  Line(origin_.X + pen_.X, origin_.Y + pen_.Y, origin_.X + x, origin_.Y + y, ToPixel(Pen.Color));
  pen_ = {x, y};
}

void TCanvas::Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  if (x2 <= x1 || y2 <= y1) return;
  const TRect r{origin_.X + x1, origin_.Y + y1, origin_.X + x2, origin_.Y + y2};
  const TPixel pen = ToPixel(Pen.Color);
  Fill({r.Left, r.Top, r.Right, r.Top + 1}, pen);
  Fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, pen);
  Fill({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, pen);
  Fill({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, pen);
  Fill({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, ToPixel(Brush.Color));
}

void TCanvas::FillRect(const TRect& r) {
  Fill({origin_.X + r.Left, origin_.Y + r.Top, origin_.X + r.Right, origin_.Y + r.Bottom},
       ToPixel(Brush.Color));
}

void TCanvas::Fill(TRect r, TPixel pixel) {
  r = Intersect(r, clip_);
  if (r.IsEmpty()) return;
  for (std::int64_t y = r.Top; y < r.Bottom; ++y) {
    TPixel* row = target_.Row(y);
    std::fill(row + r.Left, row + r.Right, pixel);
  }
  written_ += static_cast<std::uint64_t>(r.Width() * r.Height());
}

// The line is walked along its major axis a (one step per pixel) while the
// minor axis b advances by f(i) = floor((2*i*dmin + dmaj) / (2*dmaj)). Both
// clip ranges become a range of i in closed form, so only visible pixels are
// visited.
void TCanvas::Line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                   TPixel pixel) {
  if (clip_.IsEmpty()) return;
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  const std::int64_t adx = std::llabs(dx);
  const std::int64_t ady = std::llabs(dy);
  const std::int64_t n = std::max(adx, ady);
  if (n == 0) return;

  const bool x_major = adx >= ady;
  const std::int64_t a0 = x_major ? x0 : y0;
  const std::int64_t b0 = x_major ? y0 : x0;
  const std::int64_t sa = Sign(x_major ? dx : dy);
  const std::int64_t sb = Sign(x_major ? dy : dx);
  const std::int64_t dmaj = x_major ? adx : ady;
  const std::int64_t dmin = x_major ? ady : adx;

  // Every pixel lies in the box spanned by the two end points, so a line
  // whose end points are both inside the clip is wholly visible: the common
  // case of a paint, which then needs no division at all.
  TRun run{0, n - 1, 0, dmaj};
  if (!clip_.Contains(x0, y0) || !clip_.Contains(x1, y1)) {
    const std::int64_t amin = x_major ? clip_.Left : clip_.Top;
    const std::int64_t amax = (x_major ? clip_.Right : clip_.Bottom) - 1;
    const std::int64_t bmin = x_major ? clip_.Top : clip_.Left;
    const std::int64_t bmax = (x_major ? clip_.Bottom : clip_.Right) - 1;

    // Range of i allowed by the major axis.
    if (sa > 0) {
      run.lo = std::max(run.lo, amin - a0);
      run.hi = std::min(run.hi, amax - a0);
    } else {
      run.lo = std::max(run.lo, a0 - amax);
      run.hi = std::min(run.hi, a0 - amin);
    }
    if (run.lo > run.hi) return;

    // Range of f(i) allowed by the minor axis, then the i that give it
    // (f is non-decreasing in i).
    const std::int64_t m = sb >= 0 ? bmin - b0 : b0 - bmax;
    const std::int64_t big_m = sb >= 0 ? bmax - b0 : b0 - bmin;
    const bool narrow = IsNarrow(dmaj) && IsNarrow(m) && IsNarrow(big_m);
    if (!(narrow ? ClipMinor<std::int64_t>(dmaj, dmin, m, big_m, run)
                 : ClipMinor<Wide>(dmaj, dmin, m, big_m, run)))
      return;
  }

  // Walk the visible run with an exact error term.
  const std::int64_t two_maj = 2 * dmaj;
  const std::int64_t two_min = 2 * dmin;
  std::int64_t rem = run.rem;

  // Index arithmetic rather than a walking pointer: the step after the last
  // pixel may lie outside the target, and only the index may go there.
  const std::int64_t stride = target_.Stride();
  const std::int64_t step_a = x_major ? sa : sa * stride;
  const std::int64_t step_b = x_major ? sb * stride : sb;
  const std::int64_t a = a0 + sa * run.lo;
  const std::int64_t b = b0 + sb * run.f;
  TPixel* const pixels = target_.Row(0);
  std::int64_t index = x_major ? b * stride + a : a * stride + b;
  for (std::int64_t i = run.lo; i <= run.hi; ++i) {
    pixels[index] = pixel;
    index += step_a;
    rem += two_min;
    if (rem >= two_maj) {
      rem -= two_maj;
      index += step_b;
    }
  }
  written_ += static_cast<std::uint64_t>(run.hi - run.lo + 1);
}

}  // namespace ondavel
