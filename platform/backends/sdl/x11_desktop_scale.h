// The scale an X11 desktop asks of the SDL window, read from the display
// (the rule itself is platform/desktop_scale.h).
#pragma once

#include "platform/desktop_scale.h"

struct _XDisplay;

namespace ondavel::x11 {

// The desktop's scale s for this display: a whole GDK_SCALE as given, else
// the Xft.dpi resource that the desktop keeps on the root window (as `xrdb`
// sets it) over 96, exactly. `chosen` is set where GDK_SCALE decided (the
// user's own scale, kept as given).
TExactScale DesktopScale(_XDisplay* display, bool* chosen);

}  // namespace ondavel::x11
