#include "platform/backends/wayland/pointer_input.h"

#include <linux/input-event-codes.h>

#include "platform/presenter.h"

namespace ondavel::wayland {

// 256 fixed-point steps a pixel, rounded down as window pixels are.
std::int64_t FixedToClient(std::int32_t fixed) { return WindowToClient(fixed, 256); }

bool ButtonOf(std::uint32_t code, TMouseButton& button) {
  switch (code) {
    case BTN_LEFT: button = mbLeft; return true;
    case BTN_RIGHT: button = mbRight; return true;
    case BTN_MIDDLE: button = mbMiddle; return true;
    default: return false;
  }
}

void TPointerInput::SetScale(const TExactScale& s, int block) {
  scale_ = s;
  block_ = block;
}

std::int64_t TPointerInput::ToClient(std::int32_t fixed) const {
  if (scale_ == TExactScale{}) return FixedToClient(fixed);
  return ClientPixel(DevicePositionFromWaylandFixed(fixed, scale_), block_);
}

void TPointerInput::Enter(bool own, std::int32_t x, std::int32_t y) {
  inside_ = own;
  if (!own) return;
  x_ = ToClient(x);
  y_ = ToClient(y);
  side_.MouseMove(x_, y_);
}

void TPointerInput::Leave() {
  const bool was_inside = inside_;
  inside_ = false;
  if (!was_inside || held_.Empty()) return;
  // The compositor took the pointer away while buttons were held (a grab
  // of its own): the drag ends where the pointer was last seen.
  held_ = TShiftState{};
  side_.ReleaseButtonsUp(held_, x_, y_);
}

void TPointerInput::Motion(std::int32_t x, std::int32_t y) {
  if (!inside_) return;
  x_ = ToClient(x);
  y_ = ToClient(y);
  side_.MouseMove(x_, y_);
}

void TPointerInput::Button(std::uint32_t code, bool pressed) {
  TMouseButton button;
  if (!inside_ || !ButtonOf(code, button)) return;
  const TShiftFlag flag = ShiftFlagOf(button);
  if (pressed) {
    held_.Include(flag);
    side_.MouseDown(button, x_, y_);
  } else if (held_.Contains(flag)) {
    held_.Exclude(flag);
    side_.MouseUp(button, x_, y_);
  }
}

}  // namespace ondavel::wayland
