#include "platform/desktop_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ondavel {

int ScaleForDpi(double dpi) {
  if (!(dpi > 0) || !std::isfinite(dpi)) return 1;
  const double scale = std::floor(dpi / 96.0 + 0.5);
  if (scale >= kLargestDesktopScale) return kLargestDesktopScale;
  return scale < 1 ? 1 : static_cast<int>(scale);
}

TFrameExtents AssumedFrame(int wanted_scale) {
  const int n = std::clamp(wanted_scale, 1, kLargestDesktopScale);
  return TFrameExtents{4 * n, 32 * n, 4 * n, 4 * n};
}

int FittingScale(int wanted, int client_width, int client_height, const TRect& work_area,
                 const TFrameExtents& frame) {
  // In 64 bits: the sizes come from the window system and are not trusted
  // to be small.
  const std::int64_t frame_width = std::int64_t{frame.Left} + frame.Right;
  const std::int64_t frame_height = std::int64_t{frame.Top} + frame.Bottom;
  for (int n = std::min(wanted, kLargestDesktopScale); n > 1; --n) {
    if (std::int64_t{client_width} * n + frame_width <= work_area.Width() &&
        std::int64_t{client_height} * n + frame_height <= work_area.Height())
      return n;
  }
  return 1;
}

namespace {

// The window at scale n, frame included, its top-left corner at `top_left`.
TWindowPlacement PlacedAt(int n, int client_width, int client_height, const TFrameExtents& frame,
                          TPoint top_left) {
  const std::int64_t width = std::int64_t{client_width} * n + frame.Left + frame.Right;
  const std::int64_t height = std::int64_t{client_height} * n + frame.Top + frame.Bottom;
  return TWindowPlacement{n, TRect{top_left.X, top_left.Y, top_left.X + width, top_left.Y + height}};
}

}  // namespace

TWindowPlacement PlaceWindow(int wanted, int client_width, int client_height,
                             const TRect& work_area, const TFrameExtents& frame, TPoint top_left) {
  return PlacedAt(FittingScale(wanted, client_width, client_height, work_area, frame),
                  client_width, client_height, frame, top_left);
}

TWindowPlacement PlaceNewWindow(int wanted, int client_width, int client_height,
                                const TRect& work_area, const TFrameExtents& frame,
                                TPoint top_left) {
  TWindowPlacement placed =
      PlaceWindow(wanted, client_width, client_height, work_area, frame, top_left);
  placed.Outer = KeepInside(placed.Outer, work_area);
  return placed;
}

TWindowPlacement PlaceKeptWindow(int scale, int client_width, int client_height,
                                 const TRect& work_area, const TFrameExtents& frame,
                                 TPoint top_left) {
  TWindowPlacement placed = PlacedAt(std::clamp(scale, 1, kLargestDesktopScale), client_width,
                                     client_height, frame, top_left);
  placed.Outer = KeepInside(placed.Outer, work_area);
  return placed;
}

TRect KeepInside(const TRect& outer, const TRect& work_area) {
  // Right and bottom edges first, then left and top: where the window is
  // larger than the work area, the top-left corner wins.
  const std::int64_t dx =
      std::max(std::min<std::int64_t>(0, work_area.Right - outer.Right), work_area.Left - outer.Left);
  const std::int64_t dy = std::max(std::min<std::int64_t>(0, work_area.Bottom - outer.Bottom),
                                   work_area.Top - outer.Top);
  return TRect{outer.Left + dx, outer.Top + dy, outer.Right + dx, outer.Bottom + dy};
}

}  // namespace ondavel
