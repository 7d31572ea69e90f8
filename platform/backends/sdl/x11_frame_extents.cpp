#include "platform/backends/sdl/x11_frame_extents.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace ondavel::x11 {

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

}  // namespace ondavel::x11
