// What the SDL window does through Xlib itself on an X11 display: error
// handlers that end the program cleanly, the desktop's scale, mapping the
// window without waiting on the window manager, and pointer input read from
// the window's own X events. Built only where Xlib is (ONDAVEL_HAVE_X11).
#pragma once

#include <cstdint>

#include "platform/desktop_scale.h"
#include "platform/presenter.h"
#include "platform/backend.h"

struct _XDisplay;
union _XEvent;

namespace ondavel::x11 {

// Before SDL starts: SDL keeps the handlers it finds and puts them back when
// it shuts down, which is when a late error about the window shows.
void InstallErrorHandlers();

// The desktop's scale for this display: GDK_SCALE, else the Xft.dpi resource
// that the desktop keeps on the root window (as `xrdb` sets it). `chosen` is
// set where GDK_SCALE decided (the user's own scale, kept as given).
int DesktopScale(_XDisplay* display, bool* chosen);

// The frame the window manager will put around the window, asked for before
// the window is mapped (_NET_REQUEST_FRAME_EXTENTS) and read back from
// _NET_FRAME_EXTENTS. False where no window manager says it answers that
// request, or none answers within half a second.
bool FrameExtents(_XDisplay* display, unsigned long window, TFrameExtents& frame);

// Maps the window at once, without waiting for the window manager.
void MapRaised(_XDisplay* display, unsigned long window);

// Under X11 the pointer is read from the X events themselves. SDL drops a
// motion to the place where the pointer entered the window (it takes the
// crossing as the last position first), so a drag that comes back into the
// window in one jump and stops there would never arrive; and its button
// events carry that stale position.
//
// Pointer events of the window come in its own coordinates (while the mouse
// is captured, X reports every pointer event to the capturing window). A
// crossing tells where the pointer now is, like a motion. A busy server can
// leave out motions, yet a press or release still says where the pointer is:
// a move to there is delivered first, so a drag always ends where the button
// went up. Window pixels are mapped to client pixels by the presenter.
class TPointerInput {
 public:
  TPointerInput(TWindowInput& side, unsigned long window, const TPresenter& presenter)
      : side_(side), window_(window), presenter_(presenter) {}

  void Handle(const _XEvent& event);

 private:
  void PointerAt(int window_x, int window_y);

  TWindowInput& side_;
  unsigned long window_;
  const TPresenter& presenter_;
  bool seen_pointer_ = false;  // where the X events last put the pointer
  std::int64_t pointer_x_ = 0;
  std::int64_t pointer_y_ = 0;
};

}  // namespace ondavel::x11
