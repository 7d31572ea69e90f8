#include "platform/backends/sdl/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

bool ToButton(unsigned int x11_button, TMouseButton& out) {
  switch (x11_button) {
    case Button1: out = mbLeft; return true;
    case Button2: out = mbMiddle; return true;
    case Button3: out = mbRight; return true;
    default: return false;
  }
}

TShiftState ButtonsDown(unsigned int state) {
  return ButtonsIn(state, Button1Mask, Button3Mask, Button2Mask);
}

}  // namespace

void InstallErrorHandlers() {
  XSetIOErrorHandler(OnDisplayLost);
  previous_error_handler = XSetErrorHandler(OnProtocolError);
}

int DesktopScale(Display* display, bool* chosen) {
  std::string dpi;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value;
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi.assign(value.addr, value.size > 0 ? value.size - 1 : 0);
      XrmDestroyDatabase(db);
    }
  }
  return ondavel::DesktopScale(std::getenv("GDK_SCALE"), dpi.empty() ? nullptr : dpi.c_str(),
                               chosen);
}

namespace {

// The 32-bit values of a property of type CARDINAL or ATOM (Xlib hands them
// over as longs), or nothing.
std::vector<long> LongProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual_type, &format,
                         &count, &after, &data) == Success &&
      data && actual_type == type && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

}  // namespace

bool FrameExtents(Display* display, unsigned long window, TFrameExtents& frame) {
  const Window root = DefaultRootWindow(display);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  bool answers = false;
  for (long atom : LongProperty(display, root, supported, XA_ATOM))
    answers = answers || static_cast<Atom>(atom) == request;
  if (!answers) return false;  // no window manager, or one that never answers

  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = request;
  message.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XFlush(display);
  // Read back rather than waited for as an event: the window's events stay
  // in the queue for SDL.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (;;) {
    const std::vector<long> v = LongProperty(display, window, extents, XA_CARDINAL);
    if (v.size() >= 4) {
      // Left, right, top, bottom; a frame of absurd size is not believed.
      for (int i = 0; i < 4; ++i)
        if (v[i] < 0 || v[i] > 4096) return false;
      frame = TFrameExtents{static_cast<int>(v[0]), static_cast<int>(v[2]),
                            static_cast<int>(v[1]), static_cast<int>(v[3])};
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void MapRaised(Display* display, unsigned long window) {
  XMapRaised(display, window);
  XFlush(display);
}

void TPointerInput::Handle(const XEvent& x) {
  if (x.xany.window != window_) return;
  TMouseButton b;
  switch (x.type) {
    case ButtonPress:
    case ButtonRelease:
      if (!ToButton(x.xbutton.button, b)) break;
      PointerAt(x.xbutton.x, x.xbutton.y);
      if (x.type == ButtonPress) {
        side_.MouseDown(b, pointer_x_, pointer_y_);
      } else {
        side_.MouseUp(b, pointer_x_, pointer_y_);
      }
      break;
    case MotionNotify:
      side_.ReleaseButtonsUp(ButtonsDown(x.xmotion.state), presenter_.ToClient(x.xmotion.x),
                             presenter_.ToClient(x.xmotion.y));
      PointerAt(x.xmotion.x, x.xmotion.y);
      break;
    case EnterNotify:
    case LeaveNotify: PointerAt(x.xcrossing.x, x.xcrossing.y); break;
    default: break;
  }
}

// The pointer at window pixel (window_x, window_y): a move to its client
// pixel, unless the pointer is in the client pixel where it was last seen.
void TPointerInput::PointerAt(int window_x, int window_y) {
  const std::int64_t x = presenter_.ToClient(window_x);
  const std::int64_t y = presenter_.ToClient(window_y);
  if (seen_pointer_ && x == pointer_x_ && y == pointer_y_) return;
  seen_pointer_ = true;
  pointer_x_ = x;
  pointer_y_ = y;
  side_.MouseMove(x, y);
}

}  // namespace ondavel::x11
