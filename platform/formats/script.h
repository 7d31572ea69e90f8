// Scripts of window events for the offscreen window (offscreen_window.h), as
// ondavel-render reads them: one event a line, blank lines and text after '#'
// ignored. All but `set` are window-system events; `set` is handed to the
// program that shows the form (TOffscreenWindow::OnSet).
//
//   resize W H                          client area becomes W x H (0..16384)
//   activate | deactivate               the window gains / loses activation
//   press X Y [left|right|middle]       a button goes down at (X, Y)
//   move X Y                            the pointer moves to (X, Y)
//   release X Y [left|right|middle]     that button goes up at (X, Y)
//   set K AMPLITUDE PHASE               harmonic K (1..5) gets these values
//   paint                               the pending paints are handled now
//
// Coordinates are client-area pixels, signed 32-bit. At most 4096 characters
// may stand before a '#'; a comment may be of any length.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "platform/events.h"

namespace ondavel {

inline constexpr int kMaxRenderSize = 16384;

struct TScriptEvent {
  enum Kind { Resize, Activate, Deactivate, Press, Move, Release, Set, Paint };
  Kind kind = Paint;
  std::int32_t x = 0;  // or the width, for resize
  std::int32_t y = 0;  // or the height
  TMouseButton button = mbLeft;
  int harmonic = 0;
  double amplitude = 0.0;
  double phase = 0.0;
};

struct TScriptError {
  int line = 0;  // 0 when the error is not on a line
  std::string message;
};

// Reads a whole script. Returns false at the first malformed line, with its
// number and what was expected.
bool ParseScript(std::istream& in, std::vector<TScriptEvent>& events, TScriptError& error);

// The client area's size at each paint line and after the last line, the
// moments an animation shows: found from the resize lines alone.
struct TFrameSizes {
  long long frames = 0;
  int last_width = 0;
  int last_height = 0;
  int max_width = 0;  // the largest width and height, each on its own
  int max_height = 0;
};
TFrameSizes MeasureFrames(int width, int height, const std::vector<TScriptEvent>& events);

// Reads "WxH", each between 0 and kMaxRenderSize.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace ondavel
