// ondavel-sweep: rows of strips and of the sum view over large generated
// sets, computed by the fast double path and by the software extended
// arithmetic, each against the x87's (FSIN) rows. Prints how many rows each
// path computed, how many differ, and rows per second.
//
//   ondavel-sweep [--scale N] [--threads N]
//
// --scale multiplies the number of amplitudes and random states (1 gives
// about 1.1 x 10^9 rows per path); --threads defaults to 2.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/fast_rows.h"
#include "model/harmonics.h"
#include "model/row_rules.h"
#include "model/soft_extended.h"
#include "model/x87_extended.h"

namespace ondavel {
namespace {

using Clock = std::chrono::steady_clock;

// Tallies of one thread, one set or the whole run. The differ counts are kept per path:
// fast_differ covers only rows the fast path decided, soft_differ covers every row. The seconds
// are added up over the threads, so they are working time and can exceed the time that passed.
struct Counts {
  std::uint64_t strip_rows = 0, sum_rows = 0;
  std::uint64_t fast_decided = 0, fast_differ = 0;
  std::uint64_t soft_differ = 0;
  double fast_seconds = 0, soft_seconds = 0, x87_seconds = 0;
  void Add(const Counts& o) {
    strip_rows += o.strip_rows;
    sum_rows += o.sum_rows;
    fast_decided += o.fast_decided;
    fast_differ += o.fast_differ;
    soft_differ += o.soft_differ;
    fast_seconds += o.fast_seconds;
    soft_seconds += o.soft_seconds;
    x87_seconds += o.x87_seconds;
  }
};

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A differing row is printed (the first few) so that it can be reproduced.
std::mutex print_mutex;
// Guarded by print_mutex. It goes on counting past 20, where printing stops.
int printed = 0;
// The doubles are printed with %a, which is exact, so the row can be computed again from the line
// alone. A sum row has k=0; a strip row has P=0, since a strip takes no scale.
void Report(const char* path, const char* what, const THarmonics& h, int k, double u,
            std::int32_t height, std::int32_t scale, std::int32_t got, std::int32_t want) {
  // Held for the whole line, so that the harmonics of two threads' reports do not mix.
  std::lock_guard<std::mutex> lock(print_mutex);
  if (++printed > 20) return;
  std::printf("DIFFERS %s %s k=%d u=%a H=%d P=%d: %d, x87 %d;", path, what, k, u, height, scale, got,
              want);
  for (int j = 1; j <= kHarmonicCount; ++j) std::printf(" (%a %a)", h[j].Amplitude, h[j].Phase);
  std::printf("\n");
}

// Strip rows of harmonic k at the given positions, by all three.
void StripRowsAt(const THarmonics& h, int k, const std::vector<double>& us, std::int32_t height,
                 Counts& c) {
  const THarmonic& harmonic = h[k];
  // The x87 rows come first because both later passes are compared with them.
  std::vector<std::int32_t> want(us.size());
  auto t = Clock::now();
  for (std::size_t i = 0; i < us.size(); ++i)
    want[i] = rules::StripRow<X87Extended>(harmonic, k, us[i], height);
  c.x87_seconds += Since(t);
  t = Clock::now();
  std::uint64_t decided = 0;
  for (std::size_t i = 0; i < us.size(); ++i) {
    std::int32_t row;
    // A false return means the fast path left the row undecided. Such a row is neither counted as
    // decided nor compared, and row is not read.
    if (fast::StripRow(harmonic, k, us[i], height, &row)) {
      ++decided;
      if (row != want[i]) {
        ++c.fast_differ;
        Report("fast", "strip", h, k, us[i], height, 0, row, want[i]);
      }
    }
  }
  // This time includes the comparisons and any reports, as the software pass's does; the x87 pass
  // only stores its rows.
  c.fast_seconds += Since(t);
  c.fast_decided += decided;
  t = Clock::now();
  for (std::size_t i = 0; i < us.size(); ++i) {
    const std::int32_t row = rules::StripRow<SoftExtended>(harmonic, k, us[i], height);
    if (row != want[i]) {
      ++c.soft_differ;
      Report("software", "strip", h, k, us[i], height, 0, row, want[i]);
    }
  }
  c.soft_seconds += Since(t);
  c.strip_rows += us.size();
}

// Sum rows of all harmonics together at the given positions, in the same three passes as
// StripRowsAt: x87 for reference, then the fast path's decided rows, then every software row.
void SumRowsAt(const THarmonics& h, const std::vector<double>& us, std::int32_t height,
               std::int32_t scale, Counts& c) {
  std::vector<std::int32_t> want(us.size());
  auto t = Clock::now();
  for (std::size_t i = 0; i < us.size(); ++i)
    want[i] = rules::SumRow<X87Extended>(h, us[i], height, scale);
  c.x87_seconds += Since(t);
  t = Clock::now();
  std::uint64_t decided = 0;
  for (std::size_t i = 0; i < us.size(); ++i) {
    std::int32_t row;
    if (fast::SumRow(h, us[i], height, scale, &row)) {
      ++decided;
      if (row != want[i]) {
        ++c.fast_differ;
        Report("fast", "sum", h, 0, us[i], height, scale, row, want[i]);
      }
    }
  }
  c.fast_seconds += Since(t);
  c.fast_decided += decided;
  t = Clock::now();
  for (std::size_t i = 0; i < us.size(); ++i) {
    const std::int32_t row = rules::SumRow<SoftExtended>(h, us[i], height, scale);
    if (row != want[i]) {
      ++c.soft_differ;
      Report("software", "sum", h, 0, us[i], height, scale, row, want[i]);
    }
  }
  c.soft_seconds += Since(t);
  c.sum_rows += us.size();
}

// Every column of an area `width` wide, by the batch path the views use, the
// x87 and the software arithmetic (strip of harmonic k, or the sum for k = 0).
void ColumnsOf(const THarmonics& h, int k, std::int32_t width, std::int32_t height,
               std::int32_t scale, Counts& c) {
  std::vector<double> us(static_cast<std::size_t>(width));
  for (std::int32_t x = 0; x < width; ++x) us[static_cast<std::size_t>(x)] = ColumnPosition(x, width);
  std::vector<std::int32_t> want(us.size());
  auto t = Clock::now();
  for (std::size_t i = 0; i < us.size(); ++i) {
    want[i] = k == 0 ? rules::SumRow<X87Extended>(h, us[i], height, scale)
                     : rules::StripRow<X87Extended>(h[k], k, us[i], height);
  }
  c.x87_seconds += Since(t);
  t = Clock::now();
  std::int32_t rows[fast::kBatch];
  bool decided[fast::kBatch];
  // The last batch holds what remains, so n is below kBatch there unless the width is a multiple
  // of it. Entry i of a batch belongs to column first + i.
  for (std::int32_t first = 0; first < width; first += fast::kBatch) {
    const int n = width - first < fast::kBatch ? width - first : fast::kBatch;
    if (k == 0) {
      // The batch calls are given the width and the first column, not the positions in us. They
      // must find the positions themselves, so a disagreement with ColumnPosition would show here
      // as differing rows too.
      fast::SumRows(h, width, height, scale, first, n, rows, decided);
    } else {
      fast::StripRows(h[k], k, width, height, first, n, rows, decided);
    }
    for (int i = 0; i < n; ++i) {
      if (!decided[i]) continue;
      ++c.fast_decided;
      const std::size_t x = static_cast<std::size_t>(first + i);
      if (rows[i] != want[x]) {
        ++c.fast_differ;
        Report("fast", k == 0 ? "sum columns" : "strip columns", h, k, us[x], height, scale,
               rows[i], want[x]);
      }
    }
  }
  c.fast_seconds += Since(t);
  t = Clock::now();
  for (std::size_t i = 0; i < us.size(); ++i) {
    const std::int32_t row = k == 0 ? rules::SumRow<SoftExtended>(h, us[i], height, scale)
                                    : rules::StripRow<SoftExtended>(h[k], k, us[i], height);
    if (row != want[i]) {
      ++c.soft_differ;
      Report("software", k == 0 ? "sum columns" : "strip columns", h, k, us[i], height, scale,
             row, want[i]);
    }
  }
  c.soft_seconds += Since(t);
  (k == 0 ? c.sum_rows : c.strip_rows) += us.size();
}

// One amplitude and phase for every harmonic; the harmonics are numbered from 1.
THarmonics All(double amplitude, double phase) {
  THarmonics h;
  for (int k = 1; k <= kHarmonicCount; ++k) h[k] = THarmonic{amplitude, phase};
  return h;
}

// Set 1: every half and quarter turn of every harmonic, at every height
// 1..4096, for many amplitudes and the phases that put zero crossings and
// crests on them.
void QuarterTurns(int height, int scale_factor, Counts& c) {
  static const double kAmplitudes[] = {1.0, -1.0, 0.5, -0.75, 1.1, 0.3, 2.0, 0.999, -0.2, 1.25,
                                       0.05, -1.5, 0.7, 3.0, -0.45, 0.125};
  static const double kPhases[] = {0.0, 0.25, 0.5, 1.0, -0.5, 0.75, 2.0, -1.25};
  // Scale 1 takes the first two amplitudes, 1.0 and -1.0. From scale 8 on all 16 are used, and a
  // larger scale adds nothing to this set.
  const int amplitudes = 2 * scale_factor < 16 ? 2 * scale_factor : 16;
  for (int a = 0; a < amplitudes; ++a) {
    for (double phase : kPhases) {
      const THarmonics h = All(kAmplitudes[a], phase);
      for (int k = 1; k <= kHarmonicCount; ++k) {
        std::vector<double> us;
        // Steps of 1/(4k) from 0 to 2, both ends included, so that k * u rises by a quarter each
        // time. For k = 3 these are 25 positions: 0, 1/12, 2/12 and so on up to 24/12.
        for (int j = 0; j <= 8 * k; ++j) us.push_back(static_cast<double>(j) / (4 * k));
        StripRowsAt(h, k, us, height, c);
        // The sum does not depend on k, so it is computed once per state, at the nine positions 0,
        // 0.25 .. 2 of k = 1.
        if (k == 1) SumRowsAt(h, us, height, 78, c);
      }
    }
  }
}

// Set 2: odd heights at widths that are multiples of 8 (every column, so
// that quarter turns fall on columns), each strip and the sum.
void OddHeights(int width, std::mt19937_64& random, int scale_factor, Counts& c) {
  for (int n = 0; n < scale_factor; ++n) {
    // The remainder is 0 .. 2047, which gives the odd heights 1 .. 4095.
    const auto height = static_cast<std::int32_t>(2 * (random() % 2048) + 1);
    // The first round of each width is the plain state, amplitude 1 and phase 0; later rounds draw
    // both.
    const double amplitude = n == 0 ? 1.0 : std::uniform_real_distribution<double>(-2, 2)(random);
    // Drawn phases are whole eighths from -1 to 0.875: a remainder of 3 gives 3/8 - 1 = -0.625.
    const double phase = n == 0 ? 0.0 : static_cast<double>(random() % 16) / 8.0 - 1.0;
    const THarmonics h = All(amplitude, phase);
    for (int k = 1; k <= kHarmonicCount; ++k) ColumnsOf(h, k, width, height, 0, c);
    ColumnsOf(h, 0, width, height, height / 3, c);
  }
}

// Set 3: random drag states: amplitudes and phases as drags leave them
// (sums of pixel steps divided by the area's size), random sizes.
void DragStates(std::mt19937_64& random, Counts& c) {
  const auto width = static_cast<std::int32_t>(random() % 3840) + 1;
  const auto height = static_cast<std::int32_t>(random() % 700) + 1;
  THarmonics h = All(1.0, 0.0);
  for (int k = 1; k <= kHarmonicCount; ++k) {
    // Each harmonic gets none to three drags, of up to 1000 pixels across and 200 up or down. The
    // order of the draws is part of the set: one more or one fewer changes every state value drawn
    // after it.
    for (int step = static_cast<int>(random() % 4); step > 0; --step) {
      const auto dx = static_cast<std::int64_t>(random() % 2001) - 1000;
      const auto dy = static_cast<std::int64_t>(random() % 401) - 200;
      h[k].Phase = AddRatio(h[k].Phase, dx, width);
      h[k].Amplitude = AddRatio(h[k].Amplitude, dy, height);
    }
  }
  for (int k = 1; k <= kHarmonicCount; ++k) ColumnsOf(h, k, width, height, 0, c);
  // The sum is taken on an area three times as high as the strips: strips of 100 rows go with a
  // sum area of 300 and a scale of 102.
  ColumnsOf(h, 0, width, 3 * height, height + 2, c);
}

// The rates divide by the added-up seconds of the threads, not by wall, so they are rates per
// thread: 40 M rows that keep two threads busy for 2 s each give 10 M rows/s. The fast path's rate
// counts its undecided rows as well.
void Print(const char* what, const Counts& c, double wall) {
  const double rows = static_cast<double>(c.strip_rows + c.sum_rows);
  std::printf("%s: %llu strip rows, %llu sum rows (%.3g rows), %.1f s\n", what,
              static_cast<unsigned long long>(c.strip_rows),
              static_cast<unsigned long long>(c.sum_rows), rows, wall);
  std::printf("  fast path:     %llu decided (%.4f %%), %llu differ from FSIN's; %.1f M rows/s\n",
              static_cast<unsigned long long>(c.fast_decided), 100.0 * c.fast_decided / rows,
              static_cast<unsigned long long>(c.fast_differ), rows / c.fast_seconds / 1e6);
  std::printf("  software path: %llu rows, %llu differ from FSIN's; %.2f M rows/s\n",
              static_cast<unsigned long long>(c.strip_rows + c.sum_rows),
              static_cast<unsigned long long>(c.soft_differ), rows / c.soft_seconds / 1e6);
  std::printf("  x87 (FSIN):    %.2f M rows/s\n", rows / c.x87_seconds / 1e6);
  std::fflush(stdout);
}

// Runs jobs 0 .. count - 1 on the threads, adding up their counts.
Counts RunJobs(int count, int threads, const std::function<void(int, Counts&)>& job) {
  // The atomic increment hands each job to exactly one thread, and a thread that finishes early
  // simply takes the next. Each thread stops at its first number not below count.
  std::atomic<int> next{0};
  Counts total;
  std::mutex m;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      // Each thread counts on its own and takes the lock once, after its last job, so the jobs
      // never wait for each other over the tallies.
      Counts mine;
      for (int i; (i = next++) < count;) job(i, mine);
      std::lock_guard<std::mutex> lock(m);
      total.Add(mine);
    });
  }
  // Every thread writes to total and uses these locals by reference, so all must have ended before
  // the function returns.
  for (std::thread& t : pool) t.join();
  return total;
}

}  // namespace
}  // namespace ondavel

// Runs the three sets one after another and prints the counts of each and of all together. The
// exit status is 0 when no compared row differs, 1 when one does, and 2 for bad arguments or a
// build without the fast path.
int main(int argc, char** argv) {
  using namespace ondavel;
  int scale = 1, threads = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--scale" || arg == "--threads") && i + 1 < argc) {
      // atoi gives 0 for text that does not start with a number, so the check below refuses that
      // along with zero and negative values. An option without its value falls through to the
      // usage line.
      const int value = std::atoi(argv[++i]);
      if (value < 1) {
        std::fprintf(stderr, "ondavel-sweep: %s wants a number of at least 1\n", arg.c_str());
        return 2;
      }
      (arg == "--scale" ? scale : threads) = value;
    } else {
      std::fprintf(stderr, "usage: ondavel-sweep [--scale N] [--threads N]\n");
      return 2;
    }
  }
  if (!fast::Available()) {
    std::fprintf(stderr, "ondavel-sweep: this build has no fast double path\n");
    return 2;
  }
  Counts all;
  auto t = Clock::now();
  Counts c = RunJobs(4096, threads, [&](int i, Counts& mine) { QuarterTurns(i + 1, scale, mine); });
  Print("half and quarter turns, heights 1..4096", c, Since(t));
  all.Add(c);
  t = Clock::now();
  c = RunJobs(512, threads, [&](int i, Counts& mine) {
    // Seeded from the job's number and not from the thread, so a job draws the same states
    // whichever thread runs it and however many there are.
    std::mt19937_64 random(static_cast<std::uint64_t>(i) * 7919 + 1);
    // Jobs 0 .. 511 give the widths 8 .. 4096, each with four rounds per unit of scale.
    OddHeights(8 * (i + 1), random, 4 * scale, mine);
  });
  Print("odd heights, widths 8..4096 in steps of 8", c, Since(t));
  all.Add(c);
  t = Clock::now();
  // A larger scale keeps the first 20000 states and adds new ones after them, since the seed
  // depends only on i.
  c = RunJobs(20000 * scale, threads, [&](int i, Counts& mine) {
    std::mt19937_64 random(static_cast<std::uint64_t>(i) + 1000003);
    DragStates(random, mine);
  });
  Print("random drag states", c, Since(t));
  all.Add(c);
  Print("all", all, 0);
  std::fflush(stdout);
  // Undecided rows do not affect the status; their number shows only in the printed percentage.
  return all.fast_differ == 0 && all.soft_differ == 0 ? 0 : 1;
}
