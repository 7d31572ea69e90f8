// The frame an X11 window manager puts around the SDL window, asked for
// before the window is mapped, so that a scaled window is placed with its
// frame inside the work area (platform/desktop_scale.h).
#pragma once

#include "platform/desktop_scale.h"

struct _XDisplay;

namespace ondavel::x11 {

// The frame the window manager will put around the window, asked for before
// the window is mapped (_NET_REQUEST_FRAME_EXTENTS) and read back from
// _NET_FRAME_EXTENTS. False where no window manager says it answers that
// request, or none answers within half a second.
bool FrameExtents(_XDisplay* display, unsigned long window, TFrameExtents& frame);

}  // namespace ondavel::x11
