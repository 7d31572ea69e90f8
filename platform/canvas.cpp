#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace ondavel {

namespace {

// 128 bits hold any product of two 64-bit coordinates.
__extension__ typedef __int128 Wide;

// Floor and ceiling of a / b for b > 0.
Wide FloorDiv(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
Wide CeilDiv(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

std::int64_t Sign(std::int64_t v) { return (v > 0) - (v < 0); }

std::int64_t ClampToRange(Wide v, std::int64_t lo, std::int64_t hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return static_cast<std::int64_t>(v);
}

}  // namespace

void TCanvas::Attach(TBitmap* target, TPoint origin, TRect clip) {
  target_ = target;
  origin_ = origin;
  clip_ = target ? Intersect(clip, target->Bounds()) : TRect{};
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
  if (!target_) return;
  r = Intersect(r, clip_);
  if (r.IsEmpty()) return;
  for (std::int64_t y = r.Top; y < r.Bottom; ++y) {
    TPixel* row = target_->Row(y);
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
  if (!target_ || clip_.IsEmpty()) return;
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
  const std::int64_t amin = x_major ? clip_.Left : clip_.Top;
  const std::int64_t amax = (x_major ? clip_.Right : clip_.Bottom) - 1;
  const std::int64_t bmin = x_major ? clip_.Top : clip_.Left;
  const std::int64_t bmax = (x_major ? clip_.Bottom : clip_.Right) - 1;

  // Range of i allowed by the major axis.
  std::int64_t lo = 0;
  std::int64_t hi = n - 1;
  if (sa > 0) {
    lo = std::max(lo, amin - a0);
    hi = std::min(hi, amax - a0);
  } else {
    lo = std::max(lo, a0 - amax);
    hi = std::min(hi, a0 - amin);
  }
  if (lo > hi) return;

  // Range of f(i) allowed by the minor axis, then the i that give it
  // (f is non-decreasing in i).
  const std::int64_t m = sb >= 0 ? bmin - b0 : b0 - bmax;
  const std::int64_t big_m = sb >= 0 ? bmax - b0 : b0 - bmin;
  if (dmin == 0) {
    if (m > 0 || big_m < 0) return;
  } else {
    const Wide two_maj = Wide{2} * dmaj;
    const Wide two_min = Wide{2} * dmin;
    // f(i) >= m  <=>  2*i*dmin + dmaj >= 2*dmaj*m
    lo = ClampToRange(std::max<Wide>(lo, CeilDiv(two_maj * m - dmaj, two_min)), lo, hi + 1);
    // f(i) <= M  <=>  2*i*dmin + dmaj <= 2*dmaj*(M+1) - 1
    hi = ClampToRange(std::min<Wide>(hi, FloorDiv(two_maj * (Wide{big_m} + 1) - dmaj - 1, two_min)),
                      lo - 1, hi);
    if (lo > hi) return;
  }

  // Walk the visible run with an exact error term.
  const std::int64_t two_maj = 2 * dmaj;
  const std::int64_t two_min = 2 * dmin;
  const Wide start = Wide{2} * lo * dmin + dmaj;
  std::int64_t f = static_cast<std::int64_t>(start / two_maj);
  std::int64_t rem = static_cast<std::int64_t>(start % two_maj);

  // Index arithmetic rather than a walking pointer: the step after the last
  // pixel may lie outside the target, and only the index may go there.
  const std::int64_t stride = target_->Width();
  const std::int64_t step_a = x_major ? sa : sa * stride;
  const std::int64_t step_b = x_major ? sb * stride : sb;
  const std::int64_t a = a0 + sa * lo;
  const std::int64_t b = b0 + sb * f;
  TPixel* const pixels = target_->Row(0);
  std::int64_t index = x_major ? b * stride + a : a * stride + b;
  for (std::int64_t i = lo; i <= hi; ++i) {
    pixels[index] = pixel;
    index += step_a;
    rem += two_min;
    if (rem >= two_maj) {
      rem -= two_maj;
      index += step_b;
    }
  }
  written_ += static_cast<std::uint64_t>(hi - lo + 1);
}

}  // namespace ondavel
