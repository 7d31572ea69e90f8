// A line's cost follows its visible pixels, not its length: each far line
// (an end point a billion pixels or more outside the area) is timed against a
// near line with the same number of visible pixels, on the canvas of a
// strip-sized area (556 x 76 inside its one-pixel frame).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/against.h"
#include "platform/bitmap.h"
#include "platform/widgets/canvas.h"

namespace ondavel::bench {
namespace {

struct TSegment {
  std::int64_t x0, y0, x1, y1;
};

struct TLinePair {
  const char* name;
  TSegment near_line;
  TSegment far_line;
};

constexpr std::int64_t kFar = 1'000'000'000;
constexpr std::int64_t kWide = 2'100'000'000;

// Each pair draws the same number of visible pixels.
constexpr TLinePair kPairs[] = {
    // A stem from the middle row down past the bottom edge: 38 pixels.
    {"stem", {100, 38, 100, 76}, {100, 38, 100, kFar}},
    // Steep, leaving through the bottom edge: 38 pixels in column 100.
    {"steep", {100, 38, 100 + 19, 76}, {100, 38, 100 + 519, kFar}},
    // Crossing the area from a billion rows above to a billion below: 76.
    {"crossing", {278, 0, 279, 76}, {278, -kFar, 300, kFar}},
    // Shallow, across the whole width from a billion columns either side: 556.
    {"across", {0, 38, 556, 40}, {-kFar, 38, kFar, 40}},
    // The same from the ends of the 32-bit range, where the clipping's
    // products need 128 bits: 556.
    {"across-wide", {0, 38, 556, 40}, {-kWide, 38, kWide, 40}},
};

constexpr int kLinesPerBatch = 1000;

void DrawBatch(TCanvas& canvas, const TSegment& s) {
  for (int i = 0; i < kLinesPerBatch; ++i) {
    canvas.MoveTo(s.x0, s.y0);
    canvas.LineTo(s.x1, s.y1);
  }
  benchmark::ClobberMemory();
}

void BM_FarLine(benchmark::State& state) {
  const TLinePair& pair = kPairs[state.range(0)];
  state.SetLabel(pair.name);
  TBitmap target(558, 78);
  TCanvas canvas;
  canvas.Attach(target, TPoint{1, 1}, TRect{1, 1, 557, 77});
  TimeAgainst(
      state, "far/near", "near_batch", [&] { DrawBatch(canvas, pair.far_line); },
      [&] { DrawBatch(canvas, pair.near_line); });
  state.counters["visible"] =
      static_cast<double>(canvas.PixelsWritten()) / (2.0 * kLinesPerBatch * state.iterations());
}
BENCHMARK(BM_FarLine)->DenseRange(0, 4)->ArgName("pair")->UseManualTime();

}  // namespace
}  // namespace ondavel::bench
