// The desktop scale rule, once for every window the program sizes (X11
// through SDL, Win32, the native Wayland window) and the page's block: the
// desktop's scale s as an exact fraction of at least 1, each client pixel an
// N x N block of device pixels with N = floor(s), and a window of its design
// size in logical pixels times s in device pixels, shown 1:1. On X11 and
// Windows s is lowered in steps of 1/96 until the whole window, frame
// included, fits the work area of the monitor it is on, never below 1; a
// scale the user chose (GDK_SCALE) is kept as given, and the window only
// moved until its title bar is in the work area. Pure arithmetic on whole
// numbers: "whole" and every rounding are decided exactly, never in floating
// point. The presenter (presenter.h) shows the form at N.
#pragma once

#include "platform/geometry.h"

#include <cstdint>

namespace ondavel {

// Scales above this are never asked of the window: no screen has the pixels
// to show it so large, and the window system would refuse the size.
inline constexpr int kLargestDesktopScale = 16;

// The frame the window system draws around a client area, in device pixels.
struct TFrameExtents {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// `outer` moved as little as it takes to lie inside the work area; a window
// larger than the work area keeps its top-left corner (and with it the title
// bar) inside.
TRect KeepInside(const TRect& outer, const TRect& work_area);


// A size in pixels, logical or device as the name that holds it says.
struct TPixelSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TPixelSize&, const TPixelSize&) = default;
};

// The desktop's scale s = Numerator / Denominator, in lowest terms, from 1 to
// kLargestDesktopScale. Made only from what a desktop gives (below), so the
// denominator divides 96 or 120 and the numerator is at most 16 x 120: the
// products below stay far inside 64 bits for any 32-bit size or position.
class TExactScale {
 public:
  TExactScale() = default;  // 1

  std::int64_t Numerator() const { return Numerator_; }
  std::int64_t Denominator() const { return Denominator_; }
  bool IsWhole() const { return Denominator_ == 1; }
  // N: floor(s), at least 1 as s is.
  int Block() const { return static_cast<int>(Numerator_ / Denominator_); }

  friend bool operator==(const TExactScale&, const TExactScale&) = default;

  // Windows: the window's DPI / 96. X11: Xft.dpi / 96, in whole dots per
  // inch (what Windows and the X resources of every desktop give;
  // DesktopExactScale rounds a text such as "143.9" to the nearest, so that
  // s stays a k / 96).
  static TExactScale ForDpi(std::int64_t dpi);
  // Wayland: wp_fractional_scale_v1's preferred_scale, n / 120.
  static TExactScale ForWaylandFraction(std::int64_t numerator_over_120);
  // A whole scale: GDK_SCALE, a Wayland output's scale.
  static TExactScale ForWhole(std::int64_t scale);

 private:
  TExactScale(std::int64_t numerator, std::int64_t denominator)
      : Numerator_(numerator), Denominator_(denominator) {}
  // count / per in lowest terms. Below 1 (a density under 96 dpi, a
  // fraction under 120, no scale at all) is 1: the window is never drawn
  // smaller than its design, each client pixel at least one device pixel.
  // Above kLargestDesktopScale, that.
  static TExactScale Of(std::int64_t count, std::int64_t per);

  std::int64_t Numerator_ = 1;
  std::int64_t Denominator_ = 1;
};

// The page's N from its devicePixelRatio: floor, at least 1 (and at most
// kLargestDesktopScale); a ratio that is not a positive number is 1. The
// page's size is its frame's, not the rule's.
int BlockForPixelRatio(double device_pixel_ratio);

// length x s, rounded half away from zero, exactly: a logical length to
// device pixels (Wayland's configured logical size times s, as the
// fractional-scale protocol rounds it). DeviceSize saturates each side to
// 32 bits.
std::int64_t DeviceLength(std::int32_t logical, const TExactScale& s);
TPixelSize DeviceSize(const TPixelSize& logical, const TExactScale& s);

// A window the rule sizes: its logical size and its device size.
struct TScaledWindowSize {
  TPixelSize Logical;
  TPixelSize Device;
  friend bool operator==(const TScaledWindowSize&, const TScaledWindowSize&) = default;
};

// The logical size a window of `design` logical pixels opens at: each way on
// its own, the smallest length from the design's to 16 more whose product
// with s is whole, and the device size that product; where none of the 17 is,
// the design's length and its product rounded half away from zero (s 1.25:
// 560 x 632 -> 700 x 790; s 1.5: 558 x 630 -> 837 x 945; s 25/24, at 100
// dpi: 558 x 630 -> 581 x 656, rounded).
TScaledWindowSize ScaledWindowSize(const TPixelSize& design, const TExactScale& s);

// The form's client area in a client area of `device` pixels at block N:
// device / N, rounded down. The rest, fewer than N device pixels at the
// right and the bottom, is the edge, painted in the face colour.
TPixelSize FormClientSize(const TPixelSize& device, int block);

// The fit: `wanted` where the window it sizes (ScaledWindowSize of `design`)
// and its frame fit the work area; else the largest k / 96 below it, k
// whole, at which they do; never below 1 (a window larger than the work area
// at 1 is then larger, as any program larger than its screen). `frame` is the
// frame the window system draws at the monitor's real density, in device
// pixels, as measured (the window manager's _NET_FRAME_EXTENTS, Windows'
// AdjustWindowRectExForDpi at the monitor's DPI) or assumed: it does not
// shrink with the lowered s, since the window system draws it, not the
// program. N is then the lowered s's Block().
TExactScale FittingExactScale(const TExactScale& wanted, const TPixelSize& design,
                              const TRect& work_area, const TFrameExtents& frame);

// A change of s while running (another monitor, a new preferred scale)
// keeps the window's logical size, device / old s: its device client size
// at the new s, device x new / old rounded half away from zero (what
// Windows' WM_DPICHANGED suggests for the client area).
TPixelSize DeviceSizeAfterScaleChange(const TExactScale& old_scale, const TExactScale& new_scale,
                                      const TPixelSize& device);

// The pointer: a device position to a client pixel, floor(device / N), for
// any position (negative ones, outside the window while a button is held,
// included).
std::int64_t ClientPixel(std::int64_t device, int block);

// A Wayland position (wl_fixed: 1/256 logical pixels) to the device pixel it
// lies in at s: floor(fixed x Numerator / (256 x Denominator)), exactly.
std::int64_t DevicePositionFromWaylandFixed(std::int32_t fixed, const TExactScale& s);

// Where a window the rule sizes is placed: its scale s after
// the fit (N its Block()), its size, and its outer rectangle (frame
// included), in device pixels.
struct TScaledPlacement {
  TExactScale Scale;
  TScaledWindowSize Size;
  TRect Outer;
};

// The X11 desktop's s: a whole GDK_SCALE as given (digits only, as GTK reads
// it, 1 to kLargestDesktopScale), else Xft.dpi / 96 (its text rounded to
// whole dots per inch, as every desktop writes it: "144", "144.0"), else 1.
// `chosen` (if given) is set when GDK_SCALE decided: the user's explicit
// scale, kept as given and not fitted.
TExactScale DesktopExactScale(const char* gdk_scale, const char* xft_dpi, bool* chosen = nullptr);

// The frame assumed where the window manager does not say what its frame
// will be, at s: 4 device pixels at the sides and bottom and 32 at the top
// (a title bar), each times s, rounded half away from zero.
TFrameExtents AssumedFrame(const TExactScale& s);

// A new window: s fitted (FittingExactScale), the window sized by
// ScaledWindowSize, its outer top-left corner at `top_left`, then moved as
// little as it takes to lie inside the work area (KeepInside).
TScaledPlacement PlaceNewWindow(const TExactScale& wanted, const TPixelSize& design,
                                const TRect& work_area, const TFrameExtents& frame,
                                TPoint top_left);

// A new window at the scale the user chose (GDK_SCALE): s as given, never
// fitted, the window never shrunk; moved as little as it takes to lie
// inside the work area, or, where it is larger, to have its title bar there.
TScaledPlacement PlaceKeptWindow(const TExactScale& scale, const TPixelSize& design,
                                 const TRect& work_area, const TFrameExtents& frame,
                                 TPoint top_left);

// A window that moved to a monitor of another density (Windows'
// WM_DPICHANGED): s fitted for the new monitor from what its density asks
// for, and the window's logical size kept (DeviceSizeAfterScaleChange from
// `device_client`, its client area at `old_scale`), its outer top-left
// corner at `top_left` (where Windows suggests, under the pointer of a user
// dragging it: not moved).
TScaledPlacement PlaceMovedWindow(const TExactScale& old_scale, const TExactScale& wanted,
                                  const TPixelSize& design, const TPixelSize& device_client,
                                  const TRect& work_area, const TFrameExtents& frame,
                                  TPoint top_left);

}  // namespace ondavel
