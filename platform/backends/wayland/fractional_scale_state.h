// The window's sizes where the compositor prefers a fractional scale
// (wp_fractional_scale_v1, with wp_viewporter to show a buffer 1:1): the
// scale s = n / 120 of its latest preferred_scale, the logical size the
// surface has (the viewport's destination), the device size of its buffer,
// the block N = floor(s) and the form's client area, the device size over
// N (the rule of platform/desktop_scale.h).
//
// Until the window has a size (a configure that gives one, or its first
// buffer shown) it opens at its design size times s (ScaledWindowSize),
// taken afresh at each preferred scale: compositors send one before they
// know the output (120), then the output's, before or after a first
// configure of 0 x 0. A configure's logical size, where it gives one (0
// leaves that side to the window), is the window's from then on, each side
// kept to what the form's pixels may be (kLargestSide client pixels); a
// later preferred scale (the window moved to another output) keeps the
// logical size, and the device size follows s.
#pragma once

#include <cstdint>

#include "platform/desktop_scale.h"

namespace ondavel::wayland {

class TFractionalScaleState {
 public:
  explicit TFractionalScaleState(const TPixelSize& design);

  // preferred_scale: the numerator of n / 120. Returns whether the form's
  // client area or N changed.
  bool PreferredScale(std::uint32_t numerator_over_120);
  // A configure's logical size, 0 where it leaves the side to the window.
  void Configure(std::int32_t width, std::int32_t height);
  // A buffer was shown at the logical size: it is the window's from now on.
  void Shown() { sized_ = true; }

  const TExactScale& Scale() const { return scale_; }
  int Block() const { return scale_.Block(); }
  const TPixelSize& Logical() const { return logical_; }
  TPixelSize Device() const { return DeviceSize(logical_, scale_); }
  TPixelSize Form() const { return FormClientSize(Device(), Block()); }

 private:
  // The largest logical length whose form side is at most kLargestSide.
  std::int32_t LongestLogical() const;

  TPixelSize design_;
  TExactScale scale_;
  TPixelSize logical_;
  bool sized_ = false;  // the logical size is no longer the opening one
};

}  // namespace ondavel::wayland
