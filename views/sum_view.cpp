/*
 * Paints the harmonics' sum through PaintPlot, with SumRows filling the rows on request.
 */
#include "views/sum_view.h"

#include "views/plot.h"

namespace ondavel {

void PaintSumView(TCanvas& canvas, std::int32_t width, std::int32_t height, std::int32_t scale,
                  const THarmonics& harmonics) {
  PaintPlot(
      canvas, width, height,
      [&](std::int32_t first, std::int32_t count, std::int32_t* rows) {
        // The scale reaches the plot only through these rows; PaintPlot is not passed it.
        SumRows(harmonics, width, height, scale, first, count, rows);
      },
      /*join_samples=*/true);
}

}  // namespace ondavel
