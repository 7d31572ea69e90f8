// The paint benchmarks of bench/paint_bench.cpp, FullPaint and DragStep, as
// a WebAssembly module for the browser, and what the page does after them:
// the damaged pixels converted for the canvas. The page's script times the
// calls (bench/web/run.mjs); each call is one iteration of the native
// benchmark's subject, the same code on the same window.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/web/canvas_pixels.h"
#include "tools/render/scripted_window.h"

#define ONDAVEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

std::unique_ptr<ondavel::TScriptedWindow> window;
std::vector<ondavel::TRect> damage;
ondavel::TCanvasPixels canvas;
std::int64_t x = 0;
std::int64_t y = 0;
std::int64_t step = 0;

}  // namespace

// A window as after start-up, shown and painted, with the left button down
// in the middle of the third strip.
ONDAVEL_EXPORT(bench_open) void bench_open(int width, int height) {
  window = std::make_unique<ondavel::TScriptedWindow>(width, height);
  window->Finish();
  const ondavel::TRect r = window->Form().StripOf(3)->ClientRect();
  x = r.Left + r.Width() / 2;
  y = r.Top + r.Height() / 2;
  step = 0;
}

// All six drawing areas cleared and painted.
ONDAVEL_EXPORT(bench_full_paint) void bench_full_paint() {
  ondavel::TForm1& f = window->Form();
  for (ondavel::TPaintBox* box : {f.PaintBox1, f.PaintBox2, f.PaintBox3, f.PaintBox4, f.PaintBox5,
                                  f.PaintBox6}) {
    box->Invalidate();
  }
  damage = window->Window().Paint();
}

ONDAVEL_EXPORT(bench_press) void bench_press() { window->Window().Press(x, y); }

// One move in the strip, a pixel right or back, then its paint.
ONDAVEL_EXPORT(bench_drag_step) void bench_drag_step() {
  window->Window().Move(x + (++step & 1), y);
  damage = window->Window().Paint();
}

// The last paint's damage converted for the canvas; returns how many
// rectangles bench_rects holds.
ONDAVEL_EXPORT(bench_to_canvas) int bench_to_canvas() {
  return static_cast<int>(canvas.Copy(window->Form().Framebuffer(), damage).size() / 4);
}

ONDAVEL_EXPORT(bench_rects) const std::int32_t* bench_rects() { return canvas.Rects().data(); }
ONDAVEL_EXPORT(bench_pixels) const std::uint32_t* bench_pixels() { return canvas.Pixels().data(); }
