// Timing one piece of work against another in the same benchmark: the two run
// alternately, one each per iteration, so that whatever else the machine is
// doing at the time slows both alike. The benchmark's own time is the
// subject's (manual time); the counters give the reference's time and the
// ratio subject / reference.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace ondavel::bench {

template <class Subject, class Reference>
void TimeAgainst(benchmark::State& state, const std::string& ratio_name,
                 const std::string& reference_name, Subject&& subject, Reference&& reference) {
  using Clock = std::chrono::steady_clock;
  Clock::duration subject_total{};
  Clock::duration reference_total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    subject();
    const auto t1 = Clock::now();
    reference();
    const auto t2 = Clock::now();
    subject_total += t1 - t0;
    reference_total += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  if (state.iterations() == 0) return;
  const double subject_s = std::chrono::duration<double>(subject_total).count();
  const double reference_s = std::chrono::duration<double>(reference_total).count();
  state.counters[reference_name + "_us"] =
      benchmark::Counter(reference_s * 1e6 / static_cast<double>(state.iterations()));
  state.counters[ratio_name] = benchmark::Counter(subject_s / reference_s);
}

}  // namespace ondavel::bench
