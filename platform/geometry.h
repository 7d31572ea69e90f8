// Integer rectangles with exclusive right and bottom edges. Coordinates are 64
// bits so that sums of 32-bit positions and offsets never wrap.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ondavel {

struct TPoint {
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

struct TRect {
  std::int64_t Left = 0;
  std::int64_t Top = 0;
  std::int64_t Right = 0;
  std::int64_t Bottom = 0;

  std::int64_t Width() const { return Right - Left; }
  std::int64_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(std::int64_t x, std::int64_t y) const {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) return TRect{};
  return r;
}

// The smallest rectangle holding all of `rects`; empty for none.
inline TRect Bounds(const std::vector<TRect>& rects) {
  if (rects.empty()) return TRect{};
  TRect bounds = rects.front();
  for (const TRect& r : rects) {
    bounds.Left = std::min(bounds.Left, r.Left);
    bounds.Top = std::min(bounds.Top, r.Top);
    bounds.Right = std::max(bounds.Right, r.Right);
    bounds.Bottom = std::max(bounds.Bottom, r.Bottom);
  }
  return bounds;
}

// What is left of `rects` once `hole` is taken out: each rectangle it
// overlaps split into at most four (above, below, then left and right of
// it), the others kept as they are. Never merged: a bounding rectangle
// would take in what was taken out.
inline std::vector<TRect> Subtract(const std::vector<TRect>& rects, const TRect& hole) {
  std::vector<TRect> out;
  for (const TRect& r : rects) {
    const TRect h = Intersect(r, hole);
    if (h.IsEmpty()) {
      out.push_back(r);
      continue;
    }
    if (r.Top < h.Top) out.push_back({r.Left, r.Top, r.Right, h.Top});
    if (h.Bottom < r.Bottom) out.push_back({r.Left, h.Bottom, r.Right, r.Bottom});
    if (r.Left < h.Left) out.push_back({r.Left, h.Top, h.Left, h.Bottom});
    if (h.Right < r.Right) out.push_back({h.Right, h.Top, r.Right, h.Bottom});
  }
  return out;
}

// Saturates a 64-bit coordinate to the 32-bit range that handlers receive.
inline std::int32_t Saturate32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace ondavel
