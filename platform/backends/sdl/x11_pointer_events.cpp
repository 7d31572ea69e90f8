/*
 * Turns one window's X events into calls on its input side, in client pixels. Handle sorts them by
 * type, and PointerAt keeps the last position, which presses and releases then report.
 */
#include "platform/backends/sdl/x11_pointer_events.h"

#include <X11/Xlib.h>

namespace ondavel::x11 {

namespace {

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

void TX11PointerEvents::Handle(const XEvent& x) {
  if (x.xany.window != window_) return;
  TMouseButton b;
  switch (x.type) {
    case ButtonPress:
    case ButtonRelease:
      // X sends wheel steps as buttons 4 and up; they end here, without a move.
      if (!ToButton(x.xbutton.button, b)) break;
      PointerAt(x.xbutton.x, x.xbutton.y);
      if (x.type == ButtonPress) {
        side_.MouseDown(b, pointer_x_, pointer_y_);
      } else {
        side_.MouseUp(b, pointer_x_, pointer_y_);
      }
      break;
    case MotionNotify:
      // The state holds the buttons down at this motion, so it is passed on before the move is
      // delivered.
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
void TX11PointerEvents::PointerAt(int window_x, int window_y) {
  const std::int64_t x = presenter_.ToClient(window_x);
  const std::int64_t y = presenter_.ToClient(window_y);
  // The flag lets a first position of 0, 0 through, though it equals the initial values.
  if (seen_pointer_ && x == pointer_x_ && y == pointer_y_) return;
  seen_pointer_ = true;
  pointer_x_ = x;
  pointer_y_ = y;
  side_.MouseMove(x, y);
}

}  // namespace ondavel::x11
