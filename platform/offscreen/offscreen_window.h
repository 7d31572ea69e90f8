// The window in memory: the same form, its events injected by calls instead of
// coming from a window system. Paints happen only when asked for, as when a
// message loop becomes idle.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/form.h"

namespace ondavel {

class TOffscreenWindow {
 public:
  explicit TOffscreenWindow(TForm& form) : form_(form) {}

  void Show(int client_width, int client_height) { form_.Show(client_width, client_height); }
  void Resize(int client_width, int client_height) {
    form_.SetClientSize(client_width, client_height);
  }
  void Activate() { form_.Activate(); }
  void Deactivate() { form_.Deactivate(); }
  void Press(std::int64_t x, std::int64_t y, TMouseButton b = mbLeft) { form_.MouseDown(b, x, y); }
  void Move(std::int64_t x, std::int64_t y) { form_.MouseMove(x, y); }
  void Release(std::int64_t x, std::int64_t y, TMouseButton b = mbLeft) { form_.MouseUp(b, x, y); }

  // Handles the pending paints; returns the rectangles written.
  std::vector<TRect> Paint() { return form_.PaintPending(); }

  const TBitmap& Image() const { return form_.Framebuffer(); }

 private:
  TForm& form_;
};

}  // namespace ondavel
