// The line rule, written out on its own for the tests: LineTo from (x0, y0)
// to (x1, y1) sets, for i = 0 .. n-1 with n = max(|dx|, |dy|),
//   (x0 + sx*i, y0 + sy*floor((2*i*|dy| + |dx|) / (2*|dx|)))  when |dx| >= |dy|,
//   (x0 + sx*floor((2*i*|dx| + |dy|) / (2*|dy|)), y0 + sy*i)  otherwise,
// and never the end pixel. Bresenham's line with ties stepping the minor axis.
//
// No integer wider than 64 bits is needed, so the rule holds on every target,
// for lines between any two 32-bit points (and well beyond: coordinates up to
// 2^60 in size).
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

namespace ondavel::test_support {

struct TRulePixel {
  std::int64_t x = 0;
  std::int64_t y = 0;
  auto operator<=>(const TRulePixel&) const = default;
};

class TLineRule {
 public:
  TLineRule(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

  // How many pixels the line sets: 0 for a line that ends where it starts.
  std::int64_t Count() const { return n_; }

  // Pixel i, 0 <= i < Count().
  TRulePixel Pixel(std::int64_t i) const;

  // The pixels with left <= x < right and top <= y < bottom, in order of i.
  // Only the box's extent along the major axis is walked, so a line a billion
  // pixels long costs no more than one inside the box.
  std::vector<TRulePixel> PixelsInside(std::int64_t left, std::int64_t top, std::int64_t right,
                                       std::int64_t bottom) const;

 private:
  std::int64_t x0_, y0_;
  std::int64_t n_ = 0;
  bool x_major_ = true;
  std::int64_t major_ = 0, minor_ = 0;            // |d| along each axis
  std::int64_t step_major_ = 0, step_minor_ = 0;  // the signs of d
};

}  // namespace ondavel::test_support
