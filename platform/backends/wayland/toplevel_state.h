// What the compositor's configure events (through libdecor) tell the form:
// the first one shows it (its size, then the first activation, before any
// paint), later ones a new client size and the window's activation as it
// changes. A size of 0 in either direction leaves that side to the window:
// it keeps what it has (at first, the size the form asks for). A side asked
// longer than kLargestSide is kept to it, as xdg-shell lets a window be
// smaller than its configure (a fullscreen window on a huge output): the
// form's pixels stay of a size a machine can hold.
#pragma once

#include <optional>

#include "platform/backend.h"

namespace ondavel::wayland {

constexpr int kLargestSide = 8192;

struct TClientSize {
  int Width = 0;
  int Height = 0;
};

class TToplevelState {
 public:
  TToplevelState(TWindowSide& side, TClientSize asked) : side_(side), size_(asked) {}

  // One configure: the size asked for, if any, and whether the window is
  // active, if said. Returns true on the first and whenever the client size
  // changed: the window is then presented whole into buffers of the size.
  bool Configure(std::optional<TClientSize> size, std::optional<bool> active);

  bool Shown() const { return shown_; }
  TClientSize Size() const { return size_; }

 private:
  TWindowSide& side_;
  TClientSize size_;
  bool shown_ = false;
  bool active_ = false;
};

}  // namespace ondavel::wayland
