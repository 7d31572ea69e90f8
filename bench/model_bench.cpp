// Evaluation cost: the rows of one strip and of the sum view, as one paint
// computes them (every column in one run, then the 21 samples, each a run of
// one), with the sines evaluated per second as a counter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "model/harmonics.h"
#include "model/row_rules.h"
#include "model/soft_extended.h"
#include "model/x87_sine.h"

namespace ondavel {
namespace {

void BM_StripRows(benchmark::State& state) {
  const auto width = static_cast<std::int32_t>(state.range(0));
  const std::int32_t height = 78;
  const THarmonic h{1.0, 0.125};
  std::vector<std::int32_t> rows(static_cast<std::size_t>(width));
  for (auto _ : state) {
    StripRows(h, 3, width, height, 0, width, rows.data());
    std::int64_t sum = 0;
    for (std::int32_t row : rows) sum += row;
    for (int j = 0; j < kSampleCount; ++j) {
      std::int32_t row;
      StripRows(h, 3, width, height, SampleColumn(width, j), 1, &row);
      sum += row;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sines/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (width + kSampleCount), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StripRows)->Arg(556)->Arg(3840);

void BM_SumRows(benchmark::State& state) {
  const auto width = static_cast<std::int32_t>(state.range(0));
  THarmonics h;
  ResetToDefaults(h);
  std::vector<std::int32_t> rows(static_cast<std::size_t>(width));
  for (auto _ : state) {
    SumRows(h, width, 238, 78, 0, width, rows.data());
    std::int64_t sum = 0;
    for (std::int32_t row : rows) sum += row;
    for (int j = 0; j < kSampleCount; ++j) {
      std::int32_t row;
      SumRows(h, width, 238, 78, SampleColumn(width, j), 1, &row);
      sum += row;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 5 * (width + kSampleCount),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SumRows)->Arg(556)->Arg(3840);

#if ONDAVEL_HAS_X87
// The floor: the sine instruction alone, on arguments like those above.
void BM_SineAlone(benchmark::State& state) {
  long double x = 0.1L;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      x = ExtendedSine(x + 1.0L) + 0.5L;
    }
    benchmark::DoNotOptimize(x);
  }
  state.counters["sines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SineAlone);
#endif

// The software sine, in the same chain.
void BM_SoftSineAlone(benchmark::State& state) {
  SoftExtended x(0.1);
  const SoftExtended one(1.0), half(0.5);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) x = Sine(x + one) + half;
    benchmark::DoNotOptimize(x);
  }
  state.counters["sines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftSineAlone);

// Strip rows by the extended rules alone, in the software arithmetic (what a
// build without the x87 pays for a row the double path leaves open).
void BM_SoftStripRows(benchmark::State& state) {
  const std::int32_t width = 556;
  const THarmonic h{1.0, 0.125};
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::int32_t x = 0; x < width; ++x)
      sum += rules::StripRow<SoftExtended>(h, 3, ColumnPosition(x, width), 78);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * width,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftStripRows);

}  // namespace
}  // namespace ondavel

BENCHMARK_MAIN();
