// Renders scripted windows for tests, through the same code path as
// ondavel-render: the main window shown by the offscreen backend.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "platform/formats/script.h"
#include "platform/backends/offscreen/offscreen_window.h"
#include "tests/support/default_window.h"
#include "tests/support/reference_window.h"

namespace ondavel::test_support {

// TForm1 shown in memory at a client size, as at program start; a script's
// set lines give a harmonic new values, as in ondavel-render.
class TRenderedWindow {
 public:
  TRenderedWindow(int client_width, int client_height) : window_(form_, client_width, client_height) {
    window_.OnSet = [this](const TScriptEvent& e) {
      form_.SetHarmonic(e.harmonic, {e.amplitude, e.phase});
    };
  }
  TRenderedWindow(const TRenderedWindow&) = delete;
  TRenderedWindow& operator=(const TRenderedWindow&) = delete;

  TForm1& Form() { return form_; }
  void Play(const std::vector<TScriptEvent>& events) { window_.Play(events); }
  // Handles the pending paints and returns the client area.
  TConstBitmapView Finish() { return window_.Finish(); }

 private:
  TForm1 form_;
  TOffscreenWindow window_;
};

inline std::vector<TScriptEvent> Script(const std::string& text) {
  std::istringstream in(text);
  std::vector<TScriptEvent> events;
  TScriptError error;
  EXPECT_TRUE(ParseScript(in, events, error)) << "line " << error.line << ": " << error.message;
  return events;
}

inline Picture ToPicture(TConstBitmapView image) {
  return Picture{image.Width(), image.Height(), image.Pixels()};
}

// Top of the panel of strip k (1..5) with the default resize rule.
inline int StripPanelTop(int client_height, int k) {
  const int strip = client_height / 8;
  return client_height - (6 - k) * strip;
}

}  // namespace ondavel::test_support
