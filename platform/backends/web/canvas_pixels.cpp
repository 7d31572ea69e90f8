/*
 * Converts the damaged parts of a framebuffer into a buffer kept between calls, and lists the
 * clipped rectangles for the page to present.
 */
#include "platform/backends/web/canvas_pixels.h"

#include <algorithm>
#include <cstddef>

namespace ondavel {
namespace {

// 0x00RRGGBB to the bytes R, G, B, A of a canvas on a little-endian machine
// (WebAssembly always is one), opaque.
constexpr std::uint32_t ToCanvas(TPixel p) {
  // Red and blue trade places: 0x00112233 becomes 0xFF332211, stored low byte first as 11 22 33
  // FF.
  return 0xFF000000u | ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

}  // namespace

const std::vector<std::int32_t>& TCanvasPixels::Copy(TConstBitmapView from,
                                                      const std::vector<TRect>& rects) {
  rects_.clear();
  const std::size_t size = static_cast<std::size_t>(from.Width()) * from.Height();
  // Cleared only when the pixel count changes; otherwise pixels outside the rectangles keep what
  // earlier calls wrote.
  if (pixels_.size() != size) pixels_.assign(size, 0);
  for (const TRect& rect : rects) {
    // Clipping keeps the row and column indexes below inside both buffers.
    const TRect r{std::max<std::int64_t>(rect.Left, 0), std::max<std::int64_t>(rect.Top, 0),
                  std::min<std::int64_t>(rect.Right, from.Width()),
                  std::min<std::int64_t>(rect.Bottom, from.Height())};
    if (r.IsEmpty()) continue;
    for (std::int64_t y = r.Top; y < r.Bottom; ++y) {
      const TPixel* source = from.Row(y);
      std::uint32_t* target = pixels_.data() + static_cast<std::size_t>(y) * from.Width();
      for (std::int64_t x = r.Left; x < r.Right; ++x) target[x] = ToCanvas(source[x]);
    }
    // Four values per rectangle, which ondavel_step relies on when it divides by 4.
    rects_.insert(rects_.end(), {static_cast<std::int32_t>(r.Left), static_cast<std::int32_t>(r.Top),
                                 static_cast<std::int32_t>(r.Right),
                                 static_cast<std::int32_t>(r.Bottom)});
  }
  return rects_;
}

}  // namespace ondavel
