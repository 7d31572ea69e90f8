// The desktop scale rule, once for every desktop backend (X11 through SDL,
// Win32): the whole scale N at which a window is shown, each client pixel an
// N x N block of screen pixels. N is what the desktop's density asks for,
// lowered until the whole window, frame included, fits the work area of the
// monitor it is on, and never below 1; a scale the user chose is kept as
// given, and the window only moved until its title bar is in the work area.
#pragma once

#include "platform/geometry.h"

namespace ondavel {

// Scales above this are never asked of the window: no screen has the pixels
// to show it so large, and the window system would refuse the size.
inline constexpr int kLargestDesktopScale = 16;

// The scale a density asks for: dots per inch / 96, halves rounded up (144
// dpi, a desktop at 150 %, asks for 2), at most kLargestDesktopScale. A
// density that is not a positive number asks for 1.
int ScaleForDpi(double dpi);

// The X11 desktop's own choice: GDK_SCALE if it is a whole number of at least
// 1 (digits only, as GTK reads it, at most kLargestDesktopScale), else the X
// resource Xft.dpi through ScaleForDpi, else 1. Either is passed as the text
// the desktop holds, or nullptr where it is not set; a value that says
// nothing usable is passed over for the next. `chosen` (if given) is set when
// GDK_SCALE decided: the user's explicit scale, which is kept as given.
int DesktopScale(const char* gdk_scale, const char* xft_dpi, bool* chosen = nullptr);

// The frame the window system draws around a client area, in screen pixels.
struct TFrameExtents {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The frame assumed where the window manager does not say what its frame
// will be: 4 pixels at the sides and bottom and 32 at the top (a title bar),
// each times the scale the density asks for.
TFrameExtents AssumedFrame(int wanted_scale);

// The largest whole scale, at most `wanted` and at least 1, at which a client
// area of client_width x client_height client pixels, each an N x N block,
// fits with its frame inside the work area (the monitor less its task bars
// and docks). Where even 1 does not fit, 1: the window is then larger than
// the screen, as any program larger than its screen.
int FittingScale(int wanted, int client_width, int client_height, const TRect& work_area,
                 const TFrameExtents& frame);

// A window placed by the rule: its scale and its outer rectangle (frame
// included), in screen pixels.
struct TWindowPlacement {
  int Scale = 1;
  TRect Outer;
};

// The window at the scale FittingScale gives, its outer top-left corner at
// `top_left`.
TWindowPlacement PlaceWindow(int wanted, int client_width, int client_height,
                             const TRect& work_area, const TFrameExtents& frame, TPoint top_left);

// A new window: placed by the rule, then moved as little as it takes to lie
// inside the work area (KeepInside), so that it opens whole and on the screen.
TWindowPlacement PlaceNewWindow(int wanted, int client_width, int client_height,
                                const TRect& work_area, const TFrameExtents& frame,
                                TPoint top_left);

// A new window at the scale the user chose (GDK_SCALE), kept as given even
// where the window is larger than the work area: its outer rectangle at
// exactly that scale, its top-left corner at `top_left`, then moved as little
// as it takes to lie inside the work area (KeepInside). It is never shrunk;
// a window too large for the work area keeps its title bar inside, where the
// user can still take hold of it.
TWindowPlacement PlaceKeptWindow(int scale, int client_width, int client_height,
                                 const TRect& work_area, const TFrameExtents& frame,
                                 TPoint top_left);

// `outer` moved as little as it takes to lie inside the work area; a window
// larger than the work area keeps its top-left corner (and with it the title
// bar) inside.
TRect KeepInside(const TRect& outer, const TRect& work_area);

}  // namespace ondavel
