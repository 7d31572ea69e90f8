// Paints of the real main window on an offscreen surface, each timed against
// its bound (the sines it must evaluate plus one clearing of the pixels it
// repaints), at the design size, full HD and 4K:
//  - FullPaint: all six drawing areas cleared and painted;
//  - WindowRepaint: all six panels repainted (frames and faces), and with them
//    the six areas, as after a resize; its bound clears the client area once;
//  - DragStep: one move in a strip, then that strip and the sum view painted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/form1_layout.h"
#include "app/form_in_memory.h"
#include "bench/against.h"
#include "app/main_window.h"
#include "bench/paint_bound.h"

namespace ondavel::bench {
namespace {

void AddSizes(benchmark::internal::Benchmark* b) {
  b->Args({kForm1ClientWidth, kForm1ClientHeight})->Args({1920, 1080})->Args({3840, 2160});
  b->ArgNames({"w", "h"})->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// A window as after start-up: shown, its first paints done.
struct TShownWindow {
  explicit TShownWindow(const benchmark::State& state)
      : window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))) {
    window.Finish();
  }
  TForm1& Form() { return window.Form(); }
  TFormInMemory window;
};

// The sines of painting every area of the window.
void AddAllSines(TPaintBound& bound, TForm1& form) {
  bound.AddSum(form.Harmonics, form.SumView()->Width());
  for (int k = 1; k <= kHarmonicCount; ++k)
    bound.AddStrip(form.Harmonics[k], k, form.StripOf(k)->Width());
}

void SetCounters(benchmark::State& state, const TPaintBound& bound) {
  state.counters["sines"] = static_cast<double>(bound.Sines());
  state.counters["pixels"] = static_cast<double>(bound.PixelsCleared());
}

void BM_FullPaint(benchmark::State& state) {
  TShownWindow shown(state);
  TForm1& form = shown.Form();
  TPaintBound bound(form.ClientWidth(), form.ClientHeight());
  AddAllSines(bound, form);
  const auto areas = form.DrawingAreas();
  for (TPaintBox* box : areas) bound.AddCleared(box->VisibleRect());
  TimeAgainst(
      state, "paint/bound", "bound",
      [&] {
        for (TPaintBox* box : areas) box->Invalidate();
        benchmark::DoNotOptimize(form.PaintPending());
      },
      [&] { bound.Run(); });
  SetCounters(state, bound);
}
BENCHMARK(BM_FullPaint)->Apply(AddSizes);

void BM_WindowRepaint(benchmark::State& state) {
  TShownWindow shown(state);
  TForm1& form = shown.Form();
  TPaintBound bound(form.ClientWidth(), form.ClientHeight());
  AddAllSines(bound, form);
  bound.AddCleared(form.Framebuffer().Bounds());
  const auto panels = form.Panels();
  TimeAgainst(
      state, "paint/bound", "bound",
      [&] {
        for (TPanel* panel : panels) panel->Invalidate();
        benchmark::DoNotOptimize(form.PaintPending());
      },
      [&] { bound.Run(); });
  SetCounters(state, bound);
}
BENCHMARK(BM_WindowRepaint)->Apply(AddSizes);

void BM_DragStep(benchmark::State& state) {
  TShownWindow shown(state);
  TForm1& form = shown.Form();
  TPaintBox* strip = form.StripOf(3);
  const TRect r = strip->ClientRect();
  const std::int64_t x = r.Left + r.Width() / 2;
  const std::int64_t y = r.Top + r.Height() / 2;
  form.MouseDown(mbLeft, x, y);

  TPaintBound bound(form.ClientWidth(), form.ClientHeight());
  bound.AddStrip(form.Harmonics[3], 3, strip->Width());
  bound.AddSum(form.Harmonics, form.SumView()->Width());
  bound.AddCleared(strip->VisibleRect());
  bound.AddCleared(form.SumView()->VisibleRect());

  // The pointer steps one pixel right and back, so the harmonic stays near
  // where it started.
  std::int64_t step = 0;
  TimeAgainst(
      state, "paint/bound", "bound",
      [&] {
        form.MouseMove(x + (++step & 1), y);
        benchmark::DoNotOptimize(form.PaintPending());
      },
      [&] { bound.Run(); });
  form.MouseUp(mbLeft, x, y);
  SetCounters(state, bound);
}
BENCHMARK(BM_DragStep)->Apply(AddSizes);

}  // namespace
}  // namespace ondavel::bench
