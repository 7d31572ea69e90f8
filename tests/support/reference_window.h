// An independent picture of the window, for comparing whole renders: every
// pixel computed the slow, obvious way from the drawing rules (each line pixel
// from the line rule's closed form, line_rule.h, kept if inside the area), with
// no clipping arithmetic, alignment code or invalidation. Only the rows come from the
// model, whose numbers are tested on their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/harmonics.h"
#include "tests/support/window_colours.h"

namespace ondavel::test_support {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The window with a client area of width x height (any sizes from 0 up)
// showing these harmonics.
Picture ReferenceWindow(int width, int height, const THarmonics& harmonics);
// The same into picture, reusing its memory: for callers that draw many.
void DrawReferenceWindow(Picture& picture, int width, int height, const THarmonics& harmonics);
// Brings a picture drawn for `was` up to date for `now`, at the same size:
// only the strips whose harmonic changed, and then the sum view, are drawn
// again. Harmonics compare by their bits, so a change of sign of a zero
// draws again too.
void UpdateReferenceWindow(Picture& picture, const THarmonics& was, const THarmonics& now);

// Empty when equal; otherwise how many pixels differ and the first few.
std::string Difference(const Picture& expected, const Picture& actual);

}  // namespace ondavel::test_support
