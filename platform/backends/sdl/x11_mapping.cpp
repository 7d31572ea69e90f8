/*
 * Maps and raises the window, flushing so the request leaves at once.
 */
#include "platform/backends/sdl/x11_mapping.h"

#include <X11/Xlib.h>

namespace ondavel::x11 {

void MapRaised(Display* display, unsigned long window) {
  XMapRaised(display, window);
  XFlush(display);
}

}  // namespace ondavel::x11
