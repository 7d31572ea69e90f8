// The SDL window's pointer on an X11 display, read from the window's own X
// events in place of SDL's mouse events.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/presenter.h"

union _XEvent;

namespace ondavel::x11 {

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
class TX11PointerEvents {
 public:
  TX11PointerEvents(TWindowInput& side, unsigned long window, const TPresenter& presenter)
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
