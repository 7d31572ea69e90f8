/*
 * Paints one harmonic by giving PaintPlot a callback that gets its rows from StripRows.
 */
#include "views/strip_view.h"

#include "views/plot.h"

namespace ondavel {

void PaintStripView(TCanvas& canvas, std::int32_t width, std::int32_t height, int k,
                    const THarmonic& harmonic) {
  PaintPlot(
      canvas, width, height,
      [&](std::int32_t first, std::int32_t count, std::int32_t* rows) {
        // The captures refer to this call's parameters, so the callback must not outlive it.
        StripRows(harmonic, k, width, height, first, count, rows);
      },
      /*join_samples=*/false);
}

}  // namespace ondavel
