// A drag on the native Wayland window, frame by frame, in memory: the real
// main window, one move of a drag in strip 3 a frame, at scale 1 and 2.
//  - WaylandDragFrame: through the window's buffer pool (platform/backends/
//    wayland/buffer_pool.h) into two buffers taking turns, as when the
//    compositor releases a buffer once the next one is attached: each
//    frame paints the move into its buffer (at scale 1 straight into it, at
//    scale 2 into the form's pixels, copied in as blocks), then copies in
//    what else was painted into the other buffer since.
//  - reference: the same move presented into one buffer that is always
//    up to date (a window whose pixels are never held), painted into
//    straight at scale 1 as the X11 and Windows windows are.
// The counter frame/one_buffer is the cost of never writing a held buffer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/form1_layout.h"
#include "app/main_window.h"
#include "platform/backends/wayland/buffer_pool.h"
#include "platform/presenter.h"

namespace ondavel::bench {
namespace {

// The main window shown at its design size, a drag begun in strip 3.
struct TDragged {
  TDragged() {
    form.Show(kForm1ClientWidth, kForm1ClientHeight);
    form.PaintPending();
    form.MouseDown(mbLeft, 200, y0);
  }
  // One move a frame, up and down by a few pixels, so that each repaints.
  void Move() {
    step = (step + 1) % 16;
    form.MouseMove(200 + step, y0 + (step < 8 ? step : 16 - step) * 3);
  }
  static constexpr int y0 = kForm1ClientHeight - 3 * (kForm1ClientHeight / 8) + 11;
  TForm1 form;
  int step = 0;
};

void BM_WaylandDragFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int n = static_cast<int>(state.range(0));
  const int width = kForm1ClientWidth * n;
  const int height = kForm1ClientHeight * n;

  TDragged pooled;
  TPresenter presenter(pooled.form);
  presenter.SetScale(n);
  presenter.SetPixels(TWindowPixels{});
  wayland::TBufferPool pool;
  std::vector<TBitmap> buffers;
  std::vector<int> ids;
  int held = -1;

  TDragged single;
  TPresenter single_presenter(single.form);
  single_presenter.SetScale(n);
  TBitmap one(width, height);
  const TWindowPixels one_pixels{one.Row(0), width, height,
                                 static_cast<std::ptrdiff_t>(width) * 4, 4, true};
  single_presenter.SetPixels(one_pixels);
  single_presenter.Present(one_pixels);

  auto frame = [&] {
    int id = pool.Pick(width, height);
    if (id == wayland::TBufferPool::kNew) {
      id = pool.Add(width, height);
      ids.push_back(id);
      buffers.emplace_back(width, height);
    }
    TBitmap* buffer = nullptr;
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) buffer = &buffers[i];
    benchmark::DoNotOptimize(pool.Paint(id, presenter, *buffer));
    // The compositor gives the last buffer back once this one is attached.
    if (held >= 0) pool.Released(held);
    held = id;
  };
  // Both buffers made and up to date: the steady state of a drag.
  for (int i = 0; i < 4; ++i) {
    pooled.Move();
    frame();
    single.Move();
    single_presenter.Present(one_pixels);
  }
  Clock::duration pooled_total{};
  Clock::duration single_total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    pooled.Move();
    frame();
    const auto t1 = Clock::now();
    single.Move();
    benchmark::DoNotOptimize(single_presenter.Present(one_pixels));
    const auto t2 = Clock::now();
    pooled_total += t1 - t0;
    single_total += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  if (state.iterations() == 0) return;
  const double pooled_s = std::chrono::duration<double>(pooled_total).count();
  const double single_s = std::chrono::duration<double>(single_total).count();
  state.counters["one_buffer_us"] =
      benchmark::Counter(single_s * 1e6 / static_cast<double>(state.iterations()));
  state.counters["frame/one_buffer"] = benchmark::Counter(pooled_s / single_s);
  state.counters["buffers"] = benchmark::Counter(pool.Count());
}
BENCHMARK(BM_WaylandDragFrame)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("scale")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondavel::bench
