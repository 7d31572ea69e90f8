// Animated GIF output: one drag step, its paint, and the frame it gives, as
// ondavel-render writes them for each paint line. The counters give the
// frames per second and the bytes each frame adds to the file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/form1_layout.h"
#include "app/form_in_memory.h"
#include "app/main_window.h"
#include "formats/gif_writer.h"

namespace ondavel::bench {
namespace {

void BM_GifDragFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  TFormInMemory shown(width, height);
  TForm1& form = shown.Form();
  std::FILE* out = std::tmpfile();
  TGifWriter gif;
  std::string reason;
  if (!out || !gif.Begin(out, width, height, 10, reason) || !gif.AddFrame(shown.Finish(), reason)) {
    state.SkipWithError(("cannot start the GIF: " + reason).c_str());
    if (out) std::fclose(out);
    return;
  }
  const long start = std::ftell(out);
  const TRect r = form.StripOf(3)->ClientRect();
  const std::int64_t x = r.Left + r.Width() / 2;
  const std::int64_t y = r.Top + r.Height() / 2;
  form.MouseDown(mbLeft, x, y);
  int step = 0;
  for (auto _ : state) {
    // Up and down a quarter of the strip, a row at a time.
    ++step;
    form.MouseMove(x, y - (step % (r.Height() / 2) - r.Height() / 4));
    form.PaintPending();
    if (!gif.AddFrame(form.Framebuffer(), reason)) {
      state.SkipWithError(reason.c_str());
      break;
    }
  }
  form.MouseUp(mbLeft, x, y);
  const auto frames = static_cast<double>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(std::ftell(out) - start) / frames);
  gif.End(reason);
  std::fclose(out);
}
BENCHMARK(BM_GifDragFrame)
    ->Args({kForm1ClientWidth, kForm1ClientHeight})
    ->Args({1920, 1080})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondavel::bench
