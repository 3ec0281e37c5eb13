// Recomputing a project of 2,000 structural elements of every type, as "Recalculate All
// Existing Items" does it in the engine: the column families normalised together, every
// element computed from its payload, then the project totals.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string>
#include <vector>

#include "bench_goal.h"
#include "core/engine/aggregation.h"
#include "core/engine/calculator.h"
#include "core/engine/column_sources.h"
#include "core/engine/constants.h"
#include "core/engine/element_registry.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::engine;

// Builds a fixed mix of elements once, then times full recomputations of it. Each iteration
// gathers the column payloads, normalises them as one batch, computes all elements in project
// order and aggregates the results. The columns must go first as a batch, because their normalised
// payloads replace the stored ones in the computing pass.
constexpr int kProjectItems = 2000;

struct Element {
  std::string type;
  Json data;
};

// Defaults of each type with sizes, counts and marks that vary from one element to the
// next: multi-span beams and tie beams, column families of four, both stair models.
std::vector<Element> make_project() {
  // The position in this list picks the type, so each entry gets 200 of the 2,000 elements. Stairs
  // stand twice because entry 9 switches the model to "L" while entry 8 keeps the default;
  // reordering the list would break that test on the index.
  static const char* const kinds[] = {"beam", "tiebeam", "column", "roundcolumn", "slab",
                                      "wall", "retwall", "footing", "stairs", "stairs"};
  std::vector<Element> project;
  project.reserve(kProjectItems);
  for (int i = 0; i < kProjectItems; ++i) {
    const int kind = i % static_cast<int>(std::size(kinds));
    const std::string type = kinds[kind];
    const std::string n = std::to_string(i);
    Json data = element_defaults(type);
    const double step = (i % 7) * 0.5;
    if (type == "beam") {
      data["beamMark"] = "B-" + n;
      // Beams have i divisible by ten, so the support count is 2 or 4. Element 10 gets a length of
      // 3.0 + 10 x 1.25 = 15.5 and 2 + 2 = 4 supports.
      data["beamLength"] = 3.0 + (i % 17) * 1.25;
      data["beamSupportCount"] = 2 + i % 4;
    } else if (type == "tiebeam") {
      data["tieMark"] = "TB-" + n;
      data["tieLength"] = 3.0 + (i % 13) * 1.5;
      data["tieSupportCount"] = 2 + i % 3;
    } else if (type == "column") {
      // Columns come at i = 2, 12, 22 and so on, so each block of 40 elements yields one family of
      // four marks: 2, 12, 22 and 32 give C-0-1 to C-0-4, and 52 gives C-1-2.
      data["colMark"] = "C-" + std::to_string(i / 40) + "-" + std::to_string(i / 10 % 4 + 1);
      data["colHeight"] = 3.0 + step;
    } else if (type == "roundcolumn") {
      data["roundColMark"] = "RC-" + n;
      data["roundColHeight"] = 3.0 + step;
    } else if (type == "slab") {
      data["slabMark"] = "S-" + n;
      data["slabLength"] = 4.0 + step;
    } else if (type == "wall") {
      data["wallMark"] = "W-" + n;
      data["wallLength"] = 4.0 + step;
    } else if (type == "retwall") {
      data["retMark"] = "RW-" + n;
      data["retLength"] = 4.0 + step;
    } else if (type == "footing") {
      data["footMark"] = "F-" + n;
      data["footLength"] = 2.0 + step / 2;
    } else {
      data["stairsMark"] = "ST-" + n;
      if (kind == 9) data["stair_model"] = "L";
    }
    project.push_back({type, std::move(data)});
  }
  return project;
}

void BM_RecomputeAndAggregate2000ElementsOfEveryType(benchmark::State& state) {
  const std::vector<Element> project = make_project();
  const Calculator calculator;
  std::size_t computed = 0;
  for (auto _ : state) {
    // Filled anew in each iteration because the batch is moved into the normalisation; the copying
    // is therefore part of the measured time.
    std::vector<Json> columns;
    for (const Element& element : project) {
      if (element.type == "column") columns.push_back(element.data);
    }
    std::vector<Json> normalized = normalize_column_group_sources(calculator, std::move(columns));
    std::vector<CalculationResult> results;
    results.reserve(project.size());
    std::size_t column = 0;
    for (const Element& element : project) {
      // Columns are matched by position alone: the n-th column of the project takes the n-th
      // normalised payload, so both passes must walk the project in the same order. Both branches
      // are lvalues, so no payload is copied here.
      const Json& data = element.type == "column" ? normalized[column++] : element.data;
      results.push_back(calculate_element(calculator, element.type, data));
    }
    AggregatedTotals totals = aggregate_project_data(results, LossFactors{}, ReuseFactors{});
    benchmark::DoNotOptimize(totals);
    computed = results.size();
  }
  state.counters["elements"] = static_cast<double>(computed);
  kalvoro::bench::set_goal(state, "≤ 20 ms");
}
BENCHMARK(BM_RecomputeAndAggregate2000ElementsOfEveryType)->Unit(benchmark::kMillisecond);

}  // namespace
