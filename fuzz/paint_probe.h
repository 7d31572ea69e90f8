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
//  - Every pixel of the client area, painted just now or left from before, is
//    the one the reference picture (tests/support/reference_window.h) has for
//    this size and the harmonics the window now holds: a pixel drawn wrong,
//    a damaged area left unpainted and an area that should have been
//    repainted but was not all show there. The reference is worked out the
//    slow, obvious way, apart from the window's code; only the rows come
//    from the model, whose arithmetic has a fuzzer of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "tests/support/reference_window.h"

namespace ondavel {

class TPaintProbe {
 public:
  // Starts checking the paints of form, a new window; the probe's memory is
  // kept from window to window, so that one probe serves a whole run.
  void Begin(TForm1& form);

  // Handles the pending paints; returns what went wrong, or "" when nothing did.
  std::string CheckedPaint();

  // As the window's events end: the pending paints as CheckedPaint does, and
  // then the whole picture against the reference even when nothing was
  // pending, so that a change that asked for no repaint at all shows too.
  std::string CheckedLastPaint();

  // Framebuffer pixels examined since Begin, to bound the work of one input.
  std::uint64_t PixelsChecked() const { return pixels_checked_; }

 private:
  // The reference picture for the window as it is now: worked out again in
  // full when the size changed since the last one, and otherwise only in the
  // strips whose harmonic changed and in the sum view.
  const test_support::Picture& Reference();

  TForm1* form_ = nullptr;
  std::uint64_t pixels_checked_ = 0;
  // A copy of the framebuffer before the paint.
  std::vector<TPixel> before_;
  test_support::Picture reference_;
  THarmonics reference_harmonics_;
  bool have_reference_ = false;
};

}  // namespace ondavel
