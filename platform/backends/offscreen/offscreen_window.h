// The in-memory backend: a form shown on pixels of its own, with no screen.
// Its caller hands it the events a window system would deliver, one call
// each, and it hands them to the form as any backend does; paints happen
// only when asked for, as when a message loop becomes idle. ondavel-render,
// the tests, the benchmarks and the fuzzers show the program's form here
// (app/form_in_memory.h).
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/bitmap.h"
#include "platform/events.h"

namespace ondavel {

class TOffscreenWindow : public TBackend {
 public:
  // A window that Open shows at this client size, whatever the description
  // asks: the size is the caller's choice, as a screen's would be.
  TOffscreenWindow(int client_width, int client_height)
      : width_(client_width), height_(client_height) {}
  // Shows the window's side (a form) at once, as at program start: the
  // resize event and the first activation; the paints are pending.
  TOffscreenWindow(TWindowSide& side, int client_width, int client_height);

  TOpenResult Open(const TWindowDescription& window) override;
  // Paints what is pending. No event ever arrives unasked, so a wait would
  // last for ever: with wait set and nothing to paint the window closes.
  bool Step(bool wait) override;
  int ExitCode() const override { return 0; }

  // The window's events, handed to the form (Open first). Coordinates are
  // client-area pixels, anywhere: the pointer may be outside the window.
  void Resize(int client_width, int client_height);
  void Activate();
  void Deactivate();
  void Press(TMouseButton button, std::int32_t x, std::int32_t y);
  void Move(std::int32_t x, std::int32_t y);
  void Release(TMouseButton button, std::int32_t x, std::int32_t y);
  // Handles the pending paints now, as an idle message loop would.
  void Paint();

  // Handles the pending paints and returns the client area.
  TConstBitmapView Finish();

  TWindowSide& Side() const { return *side_; }

 private:
  TWindowSide* side_ = nullptr;
  int width_;
  int height_;
};

}  // namespace ondavel
