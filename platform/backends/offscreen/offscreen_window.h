// The in-memory backend: a form shown on pixels of its own, with no screen,
// its events played from a script (script.h) and handed to the form as any
// backend hands them; paints happen only when asked for, as when a message
// loop becomes idle. ondavel-render, the tests, the benchmarks and the
// fuzzers create the form and show it here.
#pragma once

#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/formats/script.h"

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

  // The script's `set` lines change the program's own data, of which a
  // window knows nothing: each goes here (nothing happens without a handler).
  std::function<void(const TScriptEvent&)> OnSet;

  TOpenResult Open(const TWindowDescription& window) override;
  // Paints what is pending. No event ever arrives unasked, so a wait would
  // last for ever: with wait set and nothing to paint the window closes.
  bool Step(bool wait) override;
  int ExitCode() const override { return 0; }

  // Hands one event to the form (Open first).
  void Play(const TScriptEvent& event);
  void Play(const std::vector<TScriptEvent>& events);

  // Handles the pending paints and returns the client area.
  TConstBitmapView Finish();

  TWindowSide& Side() const { return *side_; }

 private:
  TWindowSide* side_ = nullptr;
  int width_;
  int height_;
};

}  // namespace ondavel
