#include "tests/support/line_rule.h"

#include <algorithm>
#include <utility>

namespace ondavel::test_support {

namespace {

// floor((2*i*dmin + dmaj) / (2*dmaj)) for 0 <= i, 0 <= dmin <= dmaj, with no
// product wider than 64 bits: i * (2*dmin) is built bit by bit of i as a
// quotient and remainder by 2*dmaj (multiplication by doubling), so the
// quotient never exceeds i and the remainder stays below 2*dmaj.
std::int64_t MinorOffset(std::int64_t i, std::int64_t dmin, std::int64_t dmaj) {
  const std::int64_t divisor = 2 * dmaj;
  // Lines of a window's size: the closed form as written fits in 64 bits.
  if (i < (std::int64_t{1} << 30) && dmin < (std::int64_t{1} << 30) &&
      dmaj < (std::int64_t{1} << 30))
    return (2 * i * dmin + dmaj) / divisor;
  std::int64_t quotient = 0;
  std::int64_t remainder = 0;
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

std::int64_t Sign(std::int64_t v) { return (v > 0) - (v < 0); }
std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }

}  // namespace

TLineRule::TLineRule(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
    : x0_(x0), y0_(y0) {
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  x_major_ = Abs(dx) >= Abs(dy);
  major_ = x_major_ ? Abs(dx) : Abs(dy);
  minor_ = x_major_ ? Abs(dy) : Abs(dx);
  step_major_ = Sign(x_major_ ? dx : dy);
  step_minor_ = Sign(x_major_ ? dy : dx);
  n_ = major_;
}

TRulePixel TLineRule::Pixel(std::int64_t i) const {
  const std::int64_t along = step_major_ * i;
  const std::int64_t across = step_minor_ * MinorOffset(i, minor_, major_);
  return x_major_ ? TRulePixel{x0_ + along, y0_ + across} : TRulePixel{x0_ + across, y0_ + along};
}

std::vector<TRulePixel> TLineRule::PixelsInside(std::int64_t left, std::int64_t top,
                                                std::int64_t right, std::int64_t bottom) const {
  std::vector<TRulePixel> inside;
  if (n_ == 0 || left >= right || top >= bottom) return inside;
  // Each major coordinate in the box is the pixel of at most one i.
  const std::int64_t first = x_major_ ? left : top;
  const std::int64_t last = x_major_ ? right : bottom;
  const std::int64_t start = x_major_ ? x0_ : y0_;
  // The steps i whose major coordinate lies in [first, last), in order of i.
  std::int64_t from = (first - start) * step_major_;
  std::int64_t to = (last - 1 - start) * step_major_;
  if (from > to) std::swap(from, to);
  from = std::max<std::int64_t>(from, 0);
  to = std::min(to, n_ - 1);
  if (from <= to) inside.reserve(static_cast<std::size_t>(to - from + 1));
  for (std::int64_t i = from; i <= to; ++i) {
    const TRulePixel p = Pixel(i);
    if (p.x >= left && p.x < right && p.y >= top && p.y < bottom) inside.push_back(p);
  }
  return inside;
}

}  // namespace ondavel::test_support
