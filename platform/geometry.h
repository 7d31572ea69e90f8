// Integer rectangles with exclusive right and bottom edges. Coordinates are 64
// bits so that sums of 32-bit positions and offsets never wrap.
#pragma once

#include <algorithm>
#include <cstdint>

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

// Saturates a 64-bit coordinate to the 32-bit range that handlers receive.
inline std::int32_t Saturate32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace ondavel
