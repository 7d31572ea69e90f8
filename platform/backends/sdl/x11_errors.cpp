#include "platform/backends/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>

namespace ondavel::x11 {

namespace {

// Losing the X server is an I/O error inside Xlib, whose default handler
// prints two or three lines and exits from wherever it is. This one says it
// in one line and ends the process at once: nothing else can reach the
// display any more.
int OnDisplayLost(Display* display) {
  std::fprintf(stderr, "ondavel: lost the display %s\n", DisplayString(display));
  _exit(1);
}

XErrorHandler previous_error_handler = nullptr;

// SDL wakes its waiting event loop with a message sent to the window over a
// second connection. When the window closes, that message can reach the
// server after the window is gone, and Xlib's default handler would end the
// program with an error about a window it no longer needs. Only that error
// is passed over; any other goes to the handler there was before.
int OnProtocolError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_error_handler ? previous_error_handler(display, error) : 0;
}

}  // namespace

void InstallErrorHandlers() {
  XSetIOErrorHandler(OnDisplayLost);
  previous_error_handler = XSetErrorHandler(OnProtocolError);
}

}  // namespace ondavel::x11
