// The whole scale at which a desktop wants a program that knows nothing of
// scaling shown: each of its pixels becomes a scale x scale block on screen.
#pragma once

namespace ondavel {

// Scales above this are not taken from the desktop: no screen has the pixels
// to show the window so large, and the window system would refuse it.
inline constexpr int kLargestDesktopScale = 16;

// GDK_SCALE if it is a whole number of at least 1; otherwise the X resource
// Xft.dpi divided by 96, halves rounded up; otherwise 1. Either is passed as
// the text the desktop holds, or nullptr where it is not set. A value that
// says nothing usable (not a number, below 1, above kLargestDesktopScale) is
// passed over for the next.
int DesktopScale(const char* gdk_scale, const char* xft_dpi);

}  // namespace ondavel
