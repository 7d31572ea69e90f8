// A flood of pointer moves: 10,000 moves in one strip arrive before the
// message loop is next idle. They must give one paint of the strip and one of
// the sum view, however many there are; the counters give the moves handled
// per second (the one paint included) and the paints per flood.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/form1_layout.h"
#include "app/form_in_memory.h"
#include "app/main_window.h"

namespace ondavel::bench {
namespace {

constexpr int kMovesPerFlood = 10'000;

void BM_Flood(benchmark::State& state) {
  TFormInMemory shown(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  shown.Finish();
  TForm1& form = shown.Form();
  const TRect r = form.StripOf(3)->ClientRect();
  const std::int64_t x = r.Left + r.Width() / 2;
  const std::int64_t y = r.Top + r.Height() / 2;
  form.MouseDown(mbLeft, x, y);
  std::uint64_t paints = 0;
  for (auto _ : state) {
    for (int i = 0; i < kMovesPerFlood; ++i) form.MouseMove(x + (i & 1), y - (i & 2) / 2);
    paints += form.PaintPending().size();
  }
  form.MouseUp(mbLeft, x, y);
  const auto floods = static_cast<double>(state.iterations());
  state.counters["moves/s"] =
      benchmark::Counter(floods * kMovesPerFlood, benchmark::Counter::kIsRate);
  state.counters["damaged_rects/flood"] = benchmark::Counter(static_cast<double>(paints) / floods);
}
BENCHMARK(BM_Flood)
    ->Args({kForm1ClientWidth, kForm1ClientHeight})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondavel::bench
