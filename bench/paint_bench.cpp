// Paints of the real main window on an offscreen surface, each timed against
// its floor (the sines it must evaluate plus one clearing of the pixels it
// repaints), at the design size, full HD and 4K:
//  - FullPaint: all six drawing areas cleared and painted;
//  - WindowRepaint: all six panels repainted (frames and faces), and with them
//    the six areas, as after a resize; its floor clears the client area once;
//  - DragStep: one move in a strip, then that strip and the sum view painted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/against.h"
#include "bench/paint_floor.h"
#include "tools/render/scripted_window.h"

namespace ondavel::bench {
namespace {

void AddSizes(benchmark::internal::Benchmark* b) {
  b->Args({558, 630})->Args({1920, 1080})->Args({3840, 2160});
  b->ArgNames({"w", "h"})->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// A window as after start-up: shown, its first paints done.
struct TShownWindow {
  explicit TShownWindow(const benchmark::State& state)
      : window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))) {
    window.Finish();
  }
  TForm1& Form() { return window.Form(); }
  std::vector<TPaintBox*> Areas() {
    TForm1& f = Form();
    return {f.PaintBox1, f.PaintBox2, f.PaintBox3, f.PaintBox4, f.PaintBox5, f.PaintBox6};
  }
  TScriptedWindow window;
};

// The sines of painting every area of the window.
void AddAllSines(TPaintFloor& floor, TForm1& form) {
  floor.AddSum(form.Harmonics, form.PaintBox1->Width());
  for (int k = 1; k <= kHarmonicCount; ++k)
    floor.AddStrip(form.Harmonics[k], k, form.StripOf(k)->Width());
}

void SetCounters(benchmark::State& state, const TPaintFloor& floor) {
  state.counters["sines"] = static_cast<double>(floor.Sines());
  state.counters["pixels"] = static_cast<double>(floor.PixelsCleared());
}

void BM_FullPaint(benchmark::State& state) {
  TShownWindow shown(state);
  TForm1& form = shown.Form();
  TPaintFloor floor(form.ClientWidth(), form.ClientHeight());
  AddAllSines(floor, form);
  for (TPaintBox* box : shown.Areas()) floor.AddCleared(box->VisibleRect());
  TimeAgainst(
      state, "paint/floor", "floor",
      [&] {
        for (TPaintBox* box : shown.Areas()) box->Invalidate();
        benchmark::DoNotOptimize(shown.window.Window().Paint());
      },
      [&] { floor.Run(); });
  SetCounters(state, floor);
}
BENCHMARK(BM_FullPaint)->Apply(AddSizes);

void BM_WindowRepaint(benchmark::State& state) {
  TShownWindow shown(state);
  TForm1& form = shown.Form();
  TPaintFloor floor(form.ClientWidth(), form.ClientHeight());
  AddAllSines(floor, form);
  floor.AddCleared(form.Framebuffer().Bounds());
  const std::vector<TPanel*> panels{form.Panel1, form.Panel2, form.Panel3,
                                    form.Panel4, form.Panel5, form.Panel6};
  TimeAgainst(
      state, "paint/floor", "floor",
      [&] {
        for (TPanel* panel : panels) panel->Invalidate();
        benchmark::DoNotOptimize(shown.window.Window().Paint());
      },
      [&] { floor.Run(); });
  SetCounters(state, floor);
}
BENCHMARK(BM_WindowRepaint)->Apply(AddSizes);

void BM_DragStep(benchmark::State& state) {
  TShownWindow shown(state);
  TForm1& form = shown.Form();
  TPaintBox* strip = form.StripOf(3);
  const TRect r = strip->ClientRect();
  const std::int64_t x = r.Left + r.Width() / 2;
  const std::int64_t y = r.Top + r.Height() / 2;
  TOffscreenWindow& window = shown.window.Window();
  window.Press(x, y);

  TPaintFloor floor(form.ClientWidth(), form.ClientHeight());
  floor.AddStrip(form.Harmonics[3], 3, strip->Width());
  floor.AddSum(form.Harmonics, form.PaintBox1->Width());
  floor.AddCleared(strip->VisibleRect());
  floor.AddCleared(form.PaintBox1->VisibleRect());

  // The pointer steps one pixel right and back, so the harmonic stays near
  // where it started.
  std::int64_t step = 0;
  TimeAgainst(
      state, "paint/floor", "floor",
      [&] {
        window.Move(x + (++step & 1), y);
        benchmark::DoNotOptimize(window.Paint());
      },
      [&] { floor.Run(); });
  window.Release(x, y);
  SetCounters(state, floor);
}
BENCHMARK(BM_DragStep)->Apply(AddSizes);

}  // namespace
}  // namespace ondavel::bench
