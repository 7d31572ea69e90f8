#include "app/icon_picture.h"

#include <algorithm>

#include "model/harmonics.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/controls.h"
#include "views/sum_view.h"

namespace ondavel {

namespace {

// The largest picture drawn pixel for pixel; above it each pixel becomes a
// block of size div kLargestPlain pixels, so at 512 px a line is 8 px wide.
constexpr int kLargestPlain = 64;

// sin(x) + sin(3x)/3 + sin(5x)/5: the square wave as five harmonics make it.
THarmonics NearlySquareWave() {
  THarmonics h;
  h[1] = {1.0, 0.0};
  h[3] = {1.0 / 3.0, 0.0};
  h[5] = {1.0 / 5.0, 0.0};
  return h;
}

// A raised panel of the window, and its drawing area painted by the sum view.
TBitmap DrawPlain(int size) {
  TBitmap picture(size, size, ToPixel(clBtnFace));
  TCanvas frame;
  frame.Attach(picture, TPoint{}, picture.Bounds());
  PaintRaisedFrame(frame, size, size);

  const int area = size - 2;
  TCanvas canvas;
  canvas.Attach(picture, TPoint{1, 1}, TRect{1, 1, 1 + area, 1 + area});
  // The square wave's peaks, about 0.4 of the scale, reach 80 % of the way
  // from the zero line to the area's edge.
  PaintSumView(canvas, area, area, area, NearlySquareWave());
  canvas.Detach();
  return picture;
}

}  // namespace

TBitmap DrawIcon(int size) {
  const int block = std::max(1, size / kLargestPlain);
  const int plain_size = size / block;
  const TBitmap plain = DrawPlain(plain_size);
  // Where size is not a multiple of the block, the last row and column of
  // blocks are widened; with the sizes of the icon theme this never happens.
  TBitmap picture(size, size);
  for (int y = 0; y < size; ++y) {
    const int py = std::min(y / block, plain_size - 1);
    for (int x = 0; x < size; ++x) picture.Row(y)[x] = plain.At(std::min(x / block, plain_size - 1), py);
  }
  return picture;
}

}  // namespace ondavel
