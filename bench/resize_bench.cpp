// Live resizing: the real main window resized by one pixel a step, each way,
// 16 steps growing and 16 shrinking, over and over, each step painted, at
// the design size, full HD and 4K, each step timed against a full paint of
// a window of the same size (resized to it untimed, and not painted there
// before, so that neither paint finds its pixels freshly in the cache):
//  - ResizeStep: the in-memory window (the form's own pixels);
//  - PresentedResizeStep: the presenter at scale 2 in memory, as a desktop
//    window on a doubled screen shows the form: the window's pixels handed
//    over anew, the form painted, every pixel copied as a 2 x 2 block.
// The counter resize/paint is the ratio; a resize should cost one paint.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

#include "app/form1_layout.h"
#include "app/main_window.h"
#include "platform/presenter.h"

namespace ondavel::bench {
namespace {

void AddSizes(benchmark::internal::Benchmark* b) {
  b->Args({kForm1ClientWidth, kForm1ClientHeight})->Args({1920, 1080})->Args({3840, 2160});
  b->ArgNames({"w", "h"})->UseManualTime()->Unit(benchmark::kMicrosecond);
}

constexpr int kSteps = 16;

// The client size at each step: one pixel wider and higher a step for
// kSteps steps, then one narrower and lower, back to where it began.
class TSizeWalk {
 public:
  TSizeWalk(int width, int height) : width_(width), height_(height) {}
  std::pair<int, int> Next() {
    step_ = (step_ + 1) % (2 * kSteps);
    const int d = step_ <= kSteps ? step_ : 2 * kSteps - step_;
    return {width_ + d, height_ + d};
  }

 private:
  int width_;
  int height_;
  int step_ = 0;
};

// Runs `step` (resize and paint at a size) and, at the same size, `setup`
// untimed and `reference` timed, alternately; reports the ratio.
template <class Step, class Setup, class Reference>
void TimeSteps(benchmark::State& state, Step&& step, Setup&& setup, Reference&& reference) {
  using Clock = std::chrono::steady_clock;
  TSizeWalk walk(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Clock::duration step_total{};
  Clock::duration reference_total{};
  // One round of the walk first: the steady state of a live resize is
  // measured, not the first growth past each size.
  for (int i = 0; i < 2 * kSteps; ++i) {
    const auto [width, height] = walk.Next();
    step(width, height);
    setup(width, height);
    reference();
  }
  for (auto _ : state) {
    const auto [width, height] = walk.Next();
    const auto t0 = Clock::now();
    step(width, height);
    const auto t1 = Clock::now();
    setup(width, height);
    const auto t2 = Clock::now();
    reference();
    const auto t3 = Clock::now();
    step_total += t1 - t0;
    reference_total += t3 - t2;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  if (state.iterations() == 0) return;
  const double step_s = std::chrono::duration<double>(step_total).count();
  const double reference_s = std::chrono::duration<double>(reference_total).count();
  state.counters["paint_us"] =
      benchmark::Counter(reference_s * 1e6 / static_cast<double>(state.iterations()));
  state.counters["resize/paint"] = benchmark::Counter(step_s / reference_s);
}

// The main window, shown at a client size as a backend shows it, its first
// paints done.
struct TShown {
  TShown(int width, int height) {
    form.Show(width, height);
    form.PaintPending();
  }
  TForm1 form;
};

void BM_ResizeStep(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  TShown resized(width, height);
  TShown reference(width, height);
  TimeSteps(
      state,
      [&](int w, int h) {
        resized.form.SetClientSize(w, h);
        benchmark::DoNotOptimize(resized.form.PaintPending());
      },
      [&](int w, int h) { reference.form.SetClientSize(w, h); },
      [&] {
        reference.form.Invalidate();
        benchmark::DoNotOptimize(reference.form.PaintPending());
      });
}
BENCHMARK(BM_ResizeStep)->Apply(AddSizes);

// A desktop window at scale 2 in memory: its pixels, as large as the largest
// size the walk reaches (a window system's surface is its own memory).
struct TPresentedWindow {
  TPresentedWindow(int width, int height)
      : pixels(static_cast<std::size_t>(2 * (width + kSteps)) * (2 * (height + kSteps))),
        presenter(shown.form) {
    presenter.SetScale(2);
    Resize(2 * width, 2 * height);
    shown.form.SetClientSize(width, height);
    presenter.Present(Pixels());
  }
  TWindowPixels Pixels() {
    return TWindowPixels{pixels.data(), window_width, window_height,
                         static_cast<std::ptrdiff_t>(window_width) * 4, 4, true};
  }
  // The window system's side of a resize: new pixels of the new size.
  void Resize(int w, int h) {
    window_width = w;
    window_height = h;
    presenter.SetPixels(Pixels());
  }
  TShown shown{1, 1};
  std::vector<TPixel> pixels;
  TPresenter presenter;
  int window_width = 0;
  int window_height = 0;
};

void BM_PresentedResizeStep(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  TPresentedWindow resized(width, height);
  TPresentedWindow reference(width, height);
  TimeSteps(
      state,
      [&](int w, int h) {
        resized.Resize(2 * w, 2 * h);
        resized.shown.form.SetClientSize(w, h);
        benchmark::DoNotOptimize(resized.presenter.Present(resized.Pixels()));
      },
      [&](int w, int h) {
        reference.Resize(2 * w, 2 * h);
        reference.shown.form.SetClientSize(w, h);
      },
      [&] {
        reference.shown.form.Invalidate();
        reference.presenter.PresentAll();
        benchmark::DoNotOptimize(reference.presenter.Present(reference.Pixels()));
      });
}
BENCHMARK(BM_PresentedResizeStep)->Apply(AddSizes);

}  // namespace
}  // namespace ondavel::bench
