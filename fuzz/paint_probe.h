// Checks around one handling of the main window's pending paints, for the
// fuzzer: what any paint, after any events, must leave true.
//
//  - The framebuffer has the client area's size.
//  - Each drawing area's paint writes at most 2 * A + 48 * (w + h) + 512
//    pixels, A = w x h being its visible part: the clearing (A), the zero line
//    (w), the curve (at most h per visible column step: A + h), 21 squares of
//    16 pixels, 21 stems (h each) and 20 blue segments (together at most w plus
//    h each). An area out of sight, or without columns or rows, writes none.
//  - Every pixel that changed lies inside a rectangle the paint reported as
//    written (the real window presents only those).
//  - Outside the areas' visible parts there are only the panels' face and
//    frame colours; inside, only the face colour and the four pen colours.
//  - Painting keeps no state: after a paint of only some areas, repainting
//    every panel and area gives the same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window.h"

namespace ondavel {

class TPaintProbe {
 public:
  explicit TPaintProbe(TForm1& form) : form_(form) {}

  // Handles the pending paints; returns what went wrong, or "" when nothing did.
  std::string CheckedPaint();

  // Framebuffer pixels examined so far, to bound the work of one input.
  std::uint64_t PixelsChecked() const { return pixels_checked_; }

 private:
  TForm1& form_;
  std::uint64_t pixels_checked_ = 0;
  // Copies of the framebuffer, kept to reuse their memory from paint to paint.
  std::vector<TPixel> before_;
  std::vector<TPixel> after_;
};

}  // namespace ondavel
