// The sum view: the sum of the five harmonics, its samples, and the samples
// joined by straight lines, on the scale of the strips' panels.
#pragma once

#include <cstdint>

#include "model/harmonics.h"
#include "platform/widgets/canvas.h"

namespace ondavel {

// Paints an area of width x height; scale is the height P of the first
// strip's panel, by which the sum is multiplied.
void PaintSumView(TCanvas& canvas, std::int32_t width, std::int32_t height, std::int32_t scale,
                  const THarmonics& harmonics);

}  // namespace ondavel
