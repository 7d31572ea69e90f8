// A harmonic strip: one harmonic on its own, with its samples.
#pragma once

#include <cstdint>

#include "model/harmonics.h"
#include "platform/widgets/canvas.h"

namespace ondavel {

// Paints harmonic k (1..5) in an area of width x height.
void PaintStripView(TCanvas& canvas, std::int32_t width, std::int32_t height, int k,
                    const THarmonic& harmonic);

}  // namespace ondavel
