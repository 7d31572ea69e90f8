// The framebuffer's pixels (0x00RRGGBB) in the byte order of a canvas's
// ImageData (R, G, B, A), for the page to put on its canvas.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/geometry.h"

namespace ondavel {

// A client area's pixels as the canvas takes them, Width() pixels a row.
class TCanvasPixels {
 public:
  // Copies the rectangles of `from` (clipped to it) and returns them as
  // left, top, right, bottom; the empty ones are left out. The buffer
  // follows `from`'s size.
  const std::vector<std::int32_t>& Copy(TConstBitmapView from, const std::vector<TRect>& rects);

  const std::vector<std::int32_t>& Rects() const { return rects_; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

 private:
  std::vector<std::int32_t> rects_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace ondavel
