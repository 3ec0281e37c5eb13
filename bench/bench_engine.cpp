// Recomputing a project: 2,000 mixed beams and tie beams, then their totals.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/engine/aggregation.h"
#include "core/engine/calculator.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::engine;

// Times the beam engine in two ways: one benchmark calculates every element and adds up the
// results on each pass, the other calculates them once beforehand and times the adding up alone,
// so comparing the two shows what the element calculations cost. Both draw on make_project, which
// pairs each payload with a tie-beam flag; that flag later picks the calculator method, so it must
// match the defaults and key prefix the payload was built with.
std::vector<std::pair<bool, Json>> make_project(int count) {
  std::vector<std::pair<bool, Json>> items;
  items.reserve(count);
  for (int i = 0; i < count; ++i) {
    const bool tie = i % 3 == 0;
    Json data = element_defaults(tie ? "tiebeam" : "beam");
    const std::string prefix = tie ? "tie" : "beam";
    // Lengths cycle from 3.0 to 23.0 (i % 17 = 16 adds 20.0).
    data[prefix + "Length"] = 3.0 + (i % 17) * 1.25;  // some runs need splices
    data[prefix + "SupportCount"] = 2 + i % 4;
    // Tie beams sit at multiples of 3, so their quantity is always 1; beams get 2 or 3.
    data[prefix + "Qty"] = 1 + i % 3;
    data[prefix + "Mark"] = (tie ? "TB-" : "B-") + std::to_string(i + 1);
    items.emplace_back(tie, std::move(data));
  }
  return items;
}

void BM_RecomputeAndAggregateProject(benchmark::State& state) {
  const auto project = make_project(static_cast<int>(state.range(0)));
  Calculator calculator;
  for (auto _ : state) {
    std::vector<CalculationResult> results;
    results.reserve(project.size());
    for (const auto& [tie, data] : project) {
      results.push_back(tie ? calculator.calculate_tiebeam(data) : calculator.calculate_beam(data));
    }
    AggregatedTotals totals = aggregate_project_data(results, LossFactors{}, ReuseFactors{});
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecomputeAndAggregateProject)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AggregateOnly(benchmark::State& state) {
  const auto project = make_project(static_cast<int>(state.range(0)));
  Calculator calculator;
  // Filled outside the timed loop, whose passes only read it.
  std::vector<CalculationResult> results;
  for (const auto& [tie, data] : project) {
    results.push_back(tie ? calculator.calculate_tiebeam(data) : calculator.calculate_beam(data));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(aggregate_project_data(results));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AggregateOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
