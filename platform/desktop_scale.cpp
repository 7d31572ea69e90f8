#include "platform/desktop_scale.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace ondavel {

// In a work area from 0 to 1920, a window from 1500 to 2100 moves by -180; one from 100 to 2100
// moves by only -100, which puts its left edge at 0.
TRect KeepInside(const TRect& outer, const TRect& work_area) {
  // Right and bottom edges first, then left and top: where the window is
  // larger than the work area, the top-left corner wins.
  const std::int64_t dx =
      std::max(std::min<std::int64_t>(0, work_area.Right - outer.Right), work_area.Left - outer.Left);
  const std::int64_t dy = std::max(std::min<std::int64_t>(0, work_area.Bottom - outer.Bottom),
                                   work_area.Top - outer.Top);
  return TRect{outer.Left + dx, outer.Top + dy, outer.Right + dx, outer.Bottom + dy};
}

// The rule.

namespace {

// a / b rounded down, for b > 0 and any sign of a.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// a / b rounded half away from zero, for b > 0.
std::int64_t RoundDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t half_up = (a < 0 ? -a : a) * 2 + b;
  const std::int64_t rounded = half_up / (2 * b);
  return a < 0 ? -rounded : rounded;
}

// The smallest length from `design` to 16 more whose product with s is
// whole, with that product; else the design's, its product rounded.
void ScaleOneWay(int design, const TExactScale& s, int& logical, int& device) {
  constexpr int kLargestGrowth = 16;
  for (int grow = 0; grow <= kLargestGrowth; ++grow) {
    const std::int64_t length = std::int64_t{design} + grow;
    if ((length * s.Numerator()) % s.Denominator() == 0) {
      logical = Saturate32(length);
      device = Saturate32(length * s.Numerator() / s.Denominator());
      return;
    }
  }
  logical = design;
  device = Saturate32(DeviceLength(design, s));
}

bool FitsWithFrame(const TPixelSize& device, const TRect& work_area, const TFrameExtents& frame) {
  return std::int64_t{device.Width} + frame.Left + frame.Right <= work_area.Width() &&
         std::int64_t{device.Height} + frame.Top + frame.Bottom <= work_area.Height();
}

}  // namespace

TExactScale TExactScale::Of(std::int64_t count, std::int64_t per) {
  if (count <= per) return TExactScale{};
  if (count >= per * kLargestDesktopScale) return TExactScale{kLargestDesktopScale, 1};
  const std::int64_t common = std::gcd(count, per);
  return TExactScale{count / common, per / common};
}

TExactScale TExactScale::ForDpi(std::int64_t dpi) { return Of(dpi, 96); }

TExactScale TExactScale::ForWaylandFraction(std::int64_t numerator_over_120) {
  return Of(numerator_over_120, 120);
}

TExactScale TExactScale::ForWhole(std::int64_t scale) { return Of(scale, 1); }

int BlockForPixelRatio(double device_pixel_ratio) {
  if (!(device_pixel_ratio >= 1)) return 1;  // NaN too
  if (device_pixel_ratio >= kLargestDesktopScale) return kLargestDesktopScale;
  return static_cast<int>(device_pixel_ratio);  // truncation is floor above 1
}

std::int64_t DeviceLength(std::int32_t logical, const TExactScale& s) {
  return RoundDivide(std::int64_t{logical} * s.Numerator(), s.Denominator());
}

TPixelSize DeviceSize(const TPixelSize& logical, const TExactScale& s) {
  return TPixelSize{Saturate32(DeviceLength(logical.Width, s)),
                    Saturate32(DeviceLength(logical.Height, s))};
}

TScaledWindowSize ScaledWindowSize(const TPixelSize& design, const TExactScale& s) {
  TScaledWindowSize size;
  ScaleOneWay(design.Width, s, size.Logical.Width, size.Device.Width);
  ScaleOneWay(design.Height, s, size.Logical.Height, size.Device.Height);
  return size;
}

TPixelSize FormClientSize(const TPixelSize& device, int block) {
  const int n = std::max(block, 1);
  return TPixelSize{device.Width / n, device.Height / n};
}

TExactScale FittingExactScale(const TExactScale& wanted, const TPixelSize& design,
                              const TRect& work_area, const TFrameExtents& frame) {
  if (FitsWithFrame(ScaledWindowSize(design, wanted).Device, work_area, frame)) return wanted;
  // Every k / 96 below the wanted s, largest first. The device size need not
  // shrink with every step (a step whose product is whole may grow the
  // logical size), so each is tried, not only until the first that fails.
  for (std::int64_t k = FloorDivide(wanted.Numerator() * 96, wanted.Denominator()); k > 96; --k) {
    const TExactScale lowered = TExactScale::ForDpi(k);
    if (lowered == wanted) continue;
    if (FitsWithFrame(ScaledWindowSize(design, lowered).Device, work_area, frame)) return lowered;
  }
  return TExactScale{};
}

TPixelSize DeviceSizeAfterScaleChange(const TExactScale& old_scale, const TExactScale& new_scale,
                                      const TPixelSize& device) {
  // device x (new / old): both fractions' terms are small (TExactScale), so
  // the product of a 32-bit size with them stays inside 64 bits.
  const std::int64_t over = new_scale.Numerator() * old_scale.Denominator();
  const std::int64_t under = new_scale.Denominator() * old_scale.Numerator();
  return TPixelSize{Saturate32(RoundDivide(std::int64_t{device.Width} * over, under)),
                    Saturate32(RoundDivide(std::int64_t{device.Height} * over, under))};
}

std::int64_t ClientPixel(std::int64_t device, int block) {
  return FloorDivide(device, std::max(block, 1));
}

std::int64_t DevicePositionFromWaylandFixed(std::int32_t fixed, const TExactScale& s) {
  return FloorDivide(std::int64_t{fixed} * s.Numerator(), 256 * s.Denominator());
}

namespace {

// The window of `size` with its frame, its outer top-left corner at
// `top_left`.
TRect OuterAt(const TPixelSize& size, const TFrameExtents& frame, TPoint top_left) {
  return TRect{top_left.X, top_left.Y,
               top_left.X + std::int64_t{size.Width} + frame.Left + frame.Right,
               top_left.Y + std::int64_t{size.Height} + frame.Top + frame.Bottom};
}

}  // namespace

TFrameExtents AssumedFrame(const TExactScale& s) {
  const int side = Saturate32(DeviceLength(4, s));
  return TFrameExtents{side, Saturate32(DeviceLength(32, s)), side, side};
}

TScaledPlacement PlaceNewWindow(const TExactScale& wanted, const TPixelSize& design,
                                const TRect& work_area, const TFrameExtents& frame,
                                TPoint top_left) {
  return PlaceKeptWindow(FittingExactScale(wanted, design, work_area, frame), design, work_area,
                         frame, top_left);
}

TScaledPlacement PlaceKeptWindow(const TExactScale& scale, const TPixelSize& design,
                                 const TRect& work_area, const TFrameExtents& frame,
                                 TPoint top_left) {
  TScaledPlacement placed{scale, ScaledWindowSize(design, scale), {}};
  placed.Outer = KeepInside(OuterAt(placed.Size.Device, frame, top_left), work_area);
  return placed;
}

TScaledPlacement PlaceMovedWindow(const TExactScale& old_scale, const TExactScale& wanted,
                                  const TPixelSize& design, const TPixelSize& device_client,
                                  const TRect& work_area, const TFrameExtents& frame,
                                  TPoint top_left) {
  const TExactScale fitted = FittingExactScale(wanted, design, work_area, frame);
  TScaledPlacement placed;
  placed.Scale = fitted;
  placed.Size.Logical = DeviceSizeAfterScaleChange(old_scale, TExactScale{}, device_client);
  placed.Size.Device = DeviceSizeAfterScaleChange(old_scale, fitted, device_client);
  placed.Outer = OuterAt(placed.Size.Device, frame, top_left);
  return placed;
}

}  // namespace ondavel
