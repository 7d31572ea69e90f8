// The surface a paint handler draws on: a pen and a brush, a pen position, and
// three primitives (MoveTo, LineTo, Rectangle).
//
// Invariants:
//  - Coordinates given to the canvas are relative to the drawing area's
//    top-left corner; the canvas owns the translation to framebuffer pixels.
//  - Nothing is ever written outside the clip rectangle, which the platform
//    sets to the visible part of the area and which lies inside the target.
//  - Every coordinate is handled in 64 bits and every product of two of them
//    in 128 bits, so no pair of 32-bit points (or a 32-bit point plus a small
//    offset) can overflow, and the cost of a line is proportional to its
//    visible pixels, never to its length.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/geometry.h"

namespace ondavel {

struct TPen {
  TColor Color = clBlack;  // solid and one pixel wide, always
};

struct TBrush {
  TColor Color = clWhite;
};

class TCanvas {
 public:
  TPen Pen;
  TBrush Brush;

  // Points the canvas at a target: origin is the area's top-left corner in
  // target pixels, clip the visible part of the area in target pixels.
  void Attach(TBitmapView target, TPoint origin, TRect clip);
  // Nothing is drawn until the next Attach; PixelsWritten stays readable.
  void Detach() {
    target_ = {};
    clip_ = {};
  }

  // Sets the pen position without drawing.
  void MoveTo(std::int64_t x, std::int64_t y) { pen_ = {x, y}; }

  // Line from the pen position to (x, y), the end pixel not drawn; (x, y)
  // becomes the pen position. Pixel i of n = max(|dx|, |dy|) is, on an
  // x-major line, (x0 + sx*i, y0 + sy*floor((2*i*|dy| + |dx|) / (2*|dx|))),
  // and the same with the axes exchanged on a y-major one.
  void LineTo(std::int64_t x, std::int64_t y);

  // Outline in the pen colour over columns x1 .. x2-1 and rows y1 .. y2-1,
  // inside filled with the brush colour. Leaves the pen position alone.
  void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);

  // Fills columns x1 .. x2-1, rows y1 .. y2-1 with the brush colour. The one
  // place where anything fills pixels: frames, faces and clears all come here.
  void FillRect(const TRect& r);

  // Pixels written since the canvas was attached; for tests that bound the
  // work of a paint.
  std::uint64_t PixelsWritten() const { return written_; }

 private:
  void Fill(TRect r, TPixel pixel);  // r in target pixels
  void Line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, TPixel pixel);

  TBitmapView target_;
  TPoint origin_;
  TRect clip_;
  TPoint pen_;
  std::uint64_t written_ = 0;
};

}  // namespace ondavel
