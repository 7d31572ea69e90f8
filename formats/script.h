// Scripts of window events for the window shown in memory
// (app/form_in_memory.h), as ondavel-render reads them: one event a line,
// blank lines and text after '#' ignored. All but `set` are window-system
// events; `set` changes the program's data, which the program that shows the
// form handles (TFormInMemory::Play).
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
#include "platform/max_client_size.h"

namespace ondavel {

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
  long long line = 0;  // 0 when the error is not on a line
  std::string message;
};

// Reads a script one event at a time: it holds one line, however long the
// script (a pipe may never end).
class TScriptReader {
 public:
  explicit TScriptReader(std::istream& in) : in_(in) {}
  TScriptReader(const TScriptReader&) = delete;
  TScriptReader& operator=(const TScriptReader&) = delete;

  // The next event. False at the end of the script, and at the first
  // malformed line, which Error() then names (Failed()).
  bool Next(TScriptEvent& event);
  bool Failed() const { return failed_; }
  const TScriptError& Error() const { return error_; }
  // The lines read so far, blank lines and comments included.
  long long Lines() const { return lines_; }

 private:
  std::istream& in_;
  std::string line_;
  std::vector<std::string> words_;
  long long lines_ = 0;
  bool failed_ = false;
  TScriptError error_;
};

// Reads a whole script into events (for scripts known to be short). Returns
// false at the first malformed line, with its number and what was expected.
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

// TFrameSizes gathered as the events go by, from the size at start.
class TFrameCounter {
 public:
  TFrameCounter(int width, int height) : width_(width), height_(height) {}
  void Add(const TScriptEvent& event);
  // The sizes after the last event: its frame included.
  TFrameSizes Sizes() const;

 private:
  int width_;
  int height_;
  TFrameSizes sizes_;
};

// Reads "WxH", each between 0 and kMaxClientSize.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace ondavel
