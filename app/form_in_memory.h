// The program's main window shown in memory: TForm1 on the in-memory
// backend, as at program start, playing a script's events. ondavel-render,
// the tests, the fuzzer and the benchmarks all show it so, which makes their
// pictures the same. A script's `set` line changes the program's data (a
// harmonic), of which a window knows nothing: it is handled here, and every
// other line goes to the window as its event.
#pragma once

#include <vector>

#include "app/main_window.h"
#include "formats/script.h"
#include "platform/backends/offscreen/offscreen_window.h"
#include "platform/bitmap.h"

namespace ondavel {

class TFormInMemory {
 public:
  // Shown at this client size: the resize and the first activation; the
  // first paints are pending.
  TFormInMemory(int client_width, int client_height)
      : window_(form_, client_width, client_height) {}
  // The window holds the form's address.
  TFormInMemory(const TFormInMemory&) = delete;
  TFormInMemory& operator=(const TFormInMemory&) = delete;

  TForm1& Form() { return form_; }

  void Play(const TScriptEvent& event);
  void Play(const std::vector<TScriptEvent>& events);

  // The client area as last painted; nothing pending is painted.
  TConstBitmapView Framebuffer() const { return form_.Framebuffer(); }
  // Handles the pending paints and returns the client area.
  TConstBitmapView Finish() { return window_.Finish(); }

 private:
  TForm1 form_;
  TOffscreenWindow window_;
};

}  // namespace ondavel
