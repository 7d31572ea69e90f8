// What the strip and the sum view draw alike: a grey zero line, a black curve
// through every column, and 21 samples as red squares with stems to the zero
// line; the sum view also joins its samples with blue lines.
//
// Each step draws over the ones before it, so the order of the steps is part
// of the picture. Nothing is kept between paints.
#pragma once

#include <cstdint>

#include "model/harmonics.h"
#include "platform/widgets/canvas.h"
#include "platform/color.h"

namespace ondavel {

// column_rows(first, count, rows) gives the pixel rows of the plotted value
// in columns first .. first + count - 1; the curve asks for runs of columns,
// and a sample is the row of its column.
template <class ColumnRows>
void PaintPlot(TCanvas& canvas, std::int32_t width, std::int32_t height, ColumnRows column_rows,
               bool join_samples) {
  const std::int32_t zero = ZeroLine(height);

  canvas.Pen.Color = clGray;
  canvas.MoveTo(0, zero);
  canvas.LineTo(width, zero);

  // Each sample's row is found once, for its square and stem and for the
  // sum view's joining line: the curve's row where the sample lies on one
  // of its columns (the sample columns rise with j), a run of one column
  // otherwise (the last sample, in column W).
  std::int32_t sample_x[kSampleCount];
  std::int32_t sample_y[kSampleCount];
  for (int j = 0; j < kSampleCount; ++j) sample_x[j] = SampleColumn(width, j);
  int next_sample = 0;

  // Every step of the curve leaves its end pixel undrawn, so the curve's own
  // point in the last column is never set.
  canvas.Pen.Color = clBlack;
  constexpr std::int32_t kChunk = 512;
  std::int32_t rows[kChunk];
  for (std::int32_t first = 0; first < width; first += kChunk) {
    const std::int32_t count = width - first < kChunk ? width - first : kChunk;
    column_rows(first, count, rows);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t x = first + i;
      if (x == 0) {
        canvas.MoveTo(0, rows[i]);
      } else {
        canvas.LineTo(x, rows[i]);
      }
    }
    for (; next_sample < kSampleCount && sample_x[next_sample] - first < count; ++next_sample)
      sample_y[next_sample] = rows[sample_x[next_sample] - first];
  }
  for (; next_sample < kSampleCount; ++next_sample)
    column_rows(sample_x[next_sample], 1, &sample_y[next_sample]);

  // The stem starts at the sample point, the lower right of the square's four
  // inside pixels, so it is drawn over the square's filled inside.
  canvas.Pen.Color = clRed;
  for (int j = 0; j < kSampleCount; ++j) {
    const std::int64_t x = sample_x[j];
    const std::int64_t y = sample_y[j];
    canvas.Rectangle(x - 2, y - 2, x + 2, y + 2);
    canvas.MoveTo(x, y);
    canvas.LineTo(x, zero);
  }

  if (!join_samples) return;
  // The line starts afresh at every sample in column 0 (narrow areas put
  // several there), and its last segment runs to column W, past the curve.
  canvas.Pen.Color = clBlue;
  for (int j = 0; j < kSampleCount; ++j) {
    if (sample_x[j] == 0) {
      canvas.MoveTo(0, sample_y[j]);
    } else {
      canvas.LineTo(sample_x[j], sample_y[j]);
    }
  }
}

}  // namespace ondavel
