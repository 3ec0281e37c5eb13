#pragma once
// The growth of a task from a small case to a ten times larger one, timed side by side: each
// round runs the small case a few times and then the large one, so that a machine whose
// speed swings moves both alike and their ratio holds. Run one after the other, as two
// benchmarks, a change of speed between them moves the ratio. Only `run` is timed; `prepare`
// makes its input anew before each run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace kalvoro::bench {

struct GrowthCase {
  std::function<void()> prepare;
  std::function<void()> run;
};

// Reports the rounds' time of the large case and, as counters, each case's time per run
// and `over_small`, the large case's time over the small one's.
inline void time_growth_side_by_side(benchmark::State& state, const GrowthCase& small, int small_runs,
                                     const GrowthCase& large) {
  using clock = std::chrono::steady_clock;
  const auto timed = [](const GrowthCase& task) {
    if (task.prepare) task.prepare();
    const auto start = clock::now();
    task.run();
    return std::chrono::duration<double>(clock::now() - start).count();
  };
  double small_seconds = 0.0;
  double large_seconds = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < small_runs; ++i) small_seconds += timed(small);
    const double seconds = timed(large);
    large_seconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["small_ms"] = small_seconds / (rounds * small_runs) * 1e3;
  state.counters["large_ms"] = large_seconds / rounds * 1e3;
  state.counters["over_small"] = large_seconds * small_runs / small_seconds;
}

}  // namespace kalvoro::bench
