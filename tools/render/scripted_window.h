// The main window on an offscreen surface, driven by script events: the very
// form, views and component layer of the program, without a screen. Its
// events are handed to the form as a backend would hand them; paints happen
// only when asked for, as when a message loop becomes idle.
#pragma once

#include <vector>

#include "app/main_window.h"
#include "tools/render/script.h"

namespace ondavel {

class TScriptedWindow {
 public:
  // Creates the window and shows it at this client size, as at program start:
  // the resize event and the first activation; the paints are pending.
  TScriptedWindow(int client_width, int client_height);

  void Play(const TScriptEvent& event);
  void Play(const std::vector<TScriptEvent>& events);

  // Handles the pending paints and returns the client area.
  TConstBitmapView Finish();

  TForm1& Form() { return form_; }

 private:
  TForm1 form_;
};

}  // namespace ondavel
