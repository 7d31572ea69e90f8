// The paint benchmarks of bench/paint_bench.cpp, FullPaint and DragStep, as
// a WebAssembly module for the browser, and what the page does after them:
// the damaged pixels converted for the canvas. The page's script times the
// calls (bench/web/run.mjs); each call is one iteration of the native
// benchmark's subject, the same code on the same window.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "platform/backends/web/canvas_pixels.h"

#define ONDAVEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

std::unique_ptr<ondavel::TForm1> form;
std::vector<ondavel::TRect> damage;
ondavel::TCanvasPixels canvas;
std::int64_t x = 0;
std::int64_t y = 0;
std::int64_t step = 0;

}  // namespace

// A window as after start-up: shown, its first paints done.
ONDAVEL_EXPORT(bench_open) void bench_open(int width, int height) {
  form = std::make_unique<ondavel::TForm1>();
  form->Show(width, height);
  form->PaintPending();
  const ondavel::TRect r = form->StripOf(3)->ClientRect();
  x = r.Left + r.Width() / 2;
  y = r.Top + r.Height() / 2;
  step = 0;
}

// All six drawing areas cleared and painted.
ONDAVEL_EXPORT(bench_full_paint) void bench_full_paint() {
  ondavel::TForm1& f = *form;
  for (ondavel::TPaintBox* box : {f.PaintBox1, f.PaintBox2, f.PaintBox3, f.PaintBox4, f.PaintBox5,
                                  f.PaintBox6}) {
    box->Invalidate();
  }
  damage = form->PaintPending();
}

// The left button down in the middle of the third strip.
ONDAVEL_EXPORT(bench_press) void bench_press() { form->MouseDown(ondavel::mbLeft, x, y); }

// One move in the strip, a pixel right or back, then its paint.
ONDAVEL_EXPORT(bench_drag_step) void bench_drag_step() {
  form->MouseMove(x + (++step & 1), y);
  damage = form->PaintPending();
}

// The last paint's damage converted for the canvas; returns how many
// rectangles bench_rects holds.
ONDAVEL_EXPORT(bench_to_canvas) int bench_to_canvas() {
  return static_cast<int>(canvas.Copy(form->Framebuffer(), damage).size() / 4);
}

ONDAVEL_EXPORT(bench_rects) const std::int32_t* bench_rects() { return canvas.Rects().data(); }
ONDAVEL_EXPORT(bench_pixels) const std::uint32_t* bench_pixels() { return canvas.Pixels().data(); }
