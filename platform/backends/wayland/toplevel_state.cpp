/*
 * Folds each configure into the kept size and activation, and after the first passes on to the
 * form just what differs.
 */
#include "platform/backends/wayland/toplevel_state.h"

#include <algorithm>

namespace ondavel::wayland {

bool TToplevelState::Configure(std::optional<TClientSize> size, std::optional<bool> active) {
  TClientSize next = size_;
  if (size && size->Width > 0) next.Width = size->Width;
  if (size && size->Height > 0) next.Height = size->Height;
  // With 640x480 kept, a configure of 0x9000 gives 640x8192.
  next.Width = std::clamp(next.Width, 1, kLargestSide);
  next.Height = std::clamp(next.Height, 1, kLargestSide);
  const bool resized = next.Width != size_.Width || next.Height != size_.Height;
  size_ = next;
  if (!shown_) {
    shown_ = true;
    // Show counts as activation, so a first configure that says inactive needs Deactivate after
    // it.
    active_ = true;
    side_.Show(size_.Width, size_.Height);
    if (active && !*active) {
      active_ = false;
      side_.Deactivate();
    }
    return true;
  }
  if (resized) side_.SetClientSize(size_.Width, size_.Height);
  if (active && *active != active_) {
    active_ = *active;
    if (active_) {
      side_.Activate();
    } else {
      side_.Deactivate();
    }
  }
  return resized;
}

}  // namespace ondavel::wayland
