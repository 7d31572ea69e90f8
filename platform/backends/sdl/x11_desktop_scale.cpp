/*
 * Takes the Xft.dpi text from the display's resource string and hands it, with GDK_SCALE, to
 * DesktopExactScale, which works out the scale.
 */
#include "platform/backends/sdl/x11_desktop_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <string>

#include "platform/desktop_scale.h"

namespace ondavel::x11 {

TExactScale DesktopScale(Display* display, bool* chosen) {
  std::string dpi;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value;
      // The size counts the closing NUL, so "96" has size 3 and 2 characters are copied.
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi.assign(value.addr, value.size > 0 ? value.size - 1 : 0);
      XrmDestroyDatabase(db);
    }
  }
  return DesktopExactScale(std::getenv("GDK_SCALE"), dpi.empty() ? nullptr : dpi.c_str(), chosen);
}

}  // namespace ondavel::x11
