// The in-memory backend: a form shown on pixels of its own, with no screen,
// its events played from a script (script.h) and handed to the form as any
// backend hands them; paints happen only when asked for, as when a message
// loop becomes idle. ondavel-render, the tests, the benchmarks and the
// fuzzers create the form and show it here.
#pragma once

#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/formats/script.h"

namespace ondavel {

class TOffscreenWindow : public TBackend {
 public:
  // A window that Open shows at this client size.
  TOffscreenWindow(int client_width, int client_height)
      : width_(client_width), height_(client_height) {}
  // Shows form at once (Open), as at program start: the resize event and the
  // first activation; the paints are pending.
  TOffscreenWindow(TForm& form, int client_width, int client_height);

  // The script's `set` lines change the program's own data, of which a
  // window knows nothing: each goes here (nothing happens without a handler).
  std::function<void(const TScriptEvent&)> OnSet;

  bool Open(TForm& form) override;
  // Paints what is pending. No event ever arrives unasked, so a wait would
  // last for ever: with wait set and nothing to paint the window closes.
  bool Step(bool wait) override;
  int ExitCode() const override { return 0; }

  // Hands one event to the form (Open first).
  void Play(const TScriptEvent& event);
  void Play(const std::vector<TScriptEvent>& events);

  // Handles the pending paints and returns the client area.
  TConstBitmapView Finish();

  TForm& Form() const { return *form_; }

 private:
  TForm* form_ = nullptr;
  int width_;
  int height_;
};

}  // namespace ondavel
