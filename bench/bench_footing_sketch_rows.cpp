// The footing sketch's row model at scale: 2,000 footings in 40 families on a grid of 100
// axes. Renumbering runs after every list change; the summary (with node collection and
// the view's bounds) and the form's rows run at every INPUT.
#include <benchmark/benchmark.h>

#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"

namespace {

using kalvoro::Json;
namespace grid = kalvoro::geometry::grid_sketch;

constexpr int kAxesPerDirection = 50;
constexpr int kFootings = 2000;

Json axes() {
  Json positions = Json::array();
  for (int i = 0; i < kAxesPerDirection; ++i) positions.push_back(i * 4.0);
  return grid::_segments_from_axes(positions, positions);
}

Json footings() {
  Json rows = Json::array();
  for (int i = 0; i < kFootings; ++i) {
    rows.push_back(Json{{"mark", "F-" + std::to_string(10 + i % 40) + "-1"},
                        {"x_index", i % kAxesPerDirection},
                        {"y_index", i / kAxesPerDirection}});
  }
  Json positions = Json::array();
  for (int i = 0; i < kAxesPerDirection; ++i) positions.push_back(i * 4.0);
  return grid::_normalize_footings(rows, grid::_default_template_props(), positions, positions);
}

void BM_RenumberTwoThousandFootings(benchmark::State& state) {
  const Json rows = footings();
  for (auto _ : state) {
    Json copy = rows;
    grid::_renumber_footings(copy);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_RenumberTwoThousandFootings)->Unit(benchmark::kMillisecond);

void BM_SummaryTwoThousandFootings(benchmark::State& state) {
  const Json rows = footings();
  const Json grid_axes = axes();
  for (auto _ : state) benchmark::DoNotOptimize(grid::footing_sketch_summary(rows, grid_axes, 0.5));
}
BENCHMARK(BM_SummaryTwoThousandFootings)->Unit(benchmark::kMillisecond);

void BM_PayloadRowsTwoThousandFootings(benchmark::State& state) {
  const Json rows = footings();
  const Json grid_axes = axes();
  for (auto _ : state) benchmark::DoNotOptimize(grid::_build_payload_footings(rows, grid_axes));
}
BENCHMARK(BM_PayloadRowsTwoThousandFootings)->Unit(benchmark::kMillisecond);

}  // namespace
