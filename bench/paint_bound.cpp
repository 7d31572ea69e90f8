/*
 * Gathers the work of a paint first and replays it on demand: the Add calls turn harmonics into
 * ready sine arguments and store rectangles, and Run goes through both lists. Add everything
 * before timing Run, which leaves the lists unchanged and so can be repeated.
 */
#include "bench/paint_bound.h"

#include <benchmark/benchmark.h>

#include "platform/widgets/canvas.h"
#include "platform/color.h"

namespace ondavel::bench {

TPaintBound::TPaintBound(int client_width, int client_height)
    : target_(client_width, client_height) {}

// The arguments are the very ones the paint hands to the sine, so that the
// bound pays the same argument-dependent cost of the instruction.
void TPaintBound::AddArguments(const THarmonic& harmonic, int k, std::int32_t width) {
  auto add = [&](std::int32_t x) {
    using E = BoundArithmetic;
    const E turns = E(k) * E(ColumnPosition(x, width)) + E(harmonic.Phase);
    // Scaled to radians here, so that Run spends no time on it; a width of 556 adds 556 + 21 = 577
    // entries.
    arguments_.push_back(turns * E::TwoPi());
  };
  for (std::int32_t x = 0; x < width; ++x) add(x);
  for (int j = 0; j < kSampleCount; ++j) add(SampleColumn(width, j));
}

void TPaintBound::AddStrip(const THarmonic& harmonic, int k, std::int32_t width) {
  AddArguments(harmonic, k, width);
}

void TPaintBound::AddSum(const THarmonics& harmonics, std::int32_t width) {
  for (int k = 1; k <= kHarmonicCount; ++k) AddArguments(harmonics[k], k, width);
}

std::uint64_t TPaintBound::PixelsCleared() const {
  std::uint64_t n = 0;
  // Overlapping rectangles count twice, as Run fills each in full.
  for (const TRect& r : cleared_) n += static_cast<std::uint64_t>(r.Width() * r.Height());
  return n;
}

void TPaintBound::Run() {
  // Summing uses every result, so that no sine can be dropped as unused.
  BoundArithmetic sum;
  for (const BoundArithmetic& a : arguments_) sum = sum + Sine(a);
  benchmark::DoNotOptimize(sum);
  TCanvas canvas;
  canvas.Attach(target_, TPoint{}, target_.Bounds());
  canvas.Brush.Color = clBtnFace;
  for (const TRect& r : cleared_) canvas.FillRect(r);
  benchmark::ClobberMemory();
}

}  // namespace ondavel::bench
