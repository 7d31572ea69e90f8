// A Wayland pointer's events as the form's mouse: the pointer's focus on
// the window's own surface (events while it is on another surface, such as
// the decoration's, are passed over), positions in client pixels, the three
// buttons, and the buttons held when the pointer leaves released.
//
// Positions come in the surface's own units as wl_fixed_t (a 24.8
// fixed-point number). At a whole scale those units are client pixels, and
// the client pixel is the position's floor, so that -0.5, left of the window
// under the implicit grab, is -1. At a fractional scale (SetScale) they are
// logical pixels: the device pixel the position lies in, exactly, then that
// over N, rounded down (platform/desktop_scale.h). While a
// button is held the compositor keeps sending the moves to this surface
// (its implicit grab), outside the window too, as capture does elsewhere.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/desktop_scale.h"

namespace ondavel::wayland {

// The client pixel a wl_fixed_t position lies in.
std::int64_t FixedToClient(std::int32_t fixed);

// The Linux input code of a button (BTN_LEFT, ...) as the form's; false for
// the other buttons.
bool ButtonOf(std::uint32_t code, TMouseButton& button);

class TPointerInput {
 public:
  explicit TPointerInput(TWindowInput& side) : side_(side) {}

  // `own`: the surface entered is the window's own.
  void Enter(bool own, std::int32_t x, std::int32_t y);
  void Leave();
  void Motion(std::int32_t x, std::int32_t y);
  void Button(std::uint32_t code, bool pressed);
  // The surface's units are logical pixels at scale s, each client pixel a
  // block x block square of device pixels; from the next position on.
  void SetScale(const TExactScale& s, int block);

 private:
  std::int64_t ToClient(std::int32_t fixed) const;

  TWindowInput& side_;
  TExactScale scale_;  // 1: the units are client pixels
  int block_ = 1;
  bool inside_ = false;  // on the window's own surface
  TShiftState held_;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
};

}  // namespace ondavel::wayland
