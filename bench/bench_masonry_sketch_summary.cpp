// The engine's reading of one large masonry sketch: a closed chain of 2,000 segments (every
// tenth an arc) over four marks, with an opening and a practical column on every segment and
// a main column on every fifth node. The wall calculation reads it once per wall, and the
// main column deductions once per segment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <set>
#include <string>

#include "core/architecture/main_column_deductions.h"
#include "core/architecture/sketch_summaries.h"
#include "core/geometry/segment_rows.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::architecture;

constexpr int kSegments = 2000;

Json sketch_payload() {
  Json segments = Json::array();
  Json openings = Json::array();
  Json practical = Json::array();
  Json columns = Json::array();
  const double radius = 200.0;
  auto point = [&](int i) {
    const double angle = 2.0 * M_PI * i / kSegments;
    return std::pair{radius * std::cos(angle), radius * std::sin(angle)};
  };
  for (int i = 0; i < kSegments; ++i) {
    const auto [x0, y0] = point(i);
    const auto [x1, y1] = point(i + 1);
    Json row{{"start_x", x0}, {"start_y", y0}, {"end_x", x1}, {"end_y", y1},
             {"height_m", 3.0 + (i % 3) * 0.1}, {"base_mark", "MW-" + std::to_string(i % 4)}};
    if (i % 10 == 0) {
      row["geometry_type"] = "arc";
      row["arc_bulge_m"] = 0.05;
    }
    segments.push_back(std::move(row));
    openings.push_back({{"segment_index", i}, {"width_m", 0.9}, {"height_m", 2.1}, {"qty", 1}});
    practical.push_back({{"segment_index", i}, {"count", 1}});
    if (i % 5 == 0) {
      columns.push_back({{"host_mode", "node"}, {"node_key", kalvoro::geometry::segment::_node_key(x0, y0)},
                         {"segment_index", i}, {"rotation_deg", 30}});
    }
  }
  return {{"mwHeight", 3.0}, {"mwSketchSegments", segments}, {"mwSketchOpenings", openings},
          {"mwSketchPracticalColumns", practical}, {"mwSketchMainColumns", columns}};
}

void BM_MasonrySketchSummaryOfOneMark(benchmark::State& state) {
  const Json payload = sketch_payload();
  for (auto _ : state) benchmark::DoNotOptimize(_masonry_sketch_summary(payload, "MW-1"));
}
BENCHMARK(BM_MasonrySketchSummaryOfOneMark)->Unit(benchmark::kMillisecond);

void BM_MainColumnMetricsOfOneWall(benchmark::State& state) {
  const Json payload = sketch_payload();
  const Json segments = _normalize_sketch_segments(payload, 3.0);
  std::set<long long> own;
  for (long long index : _masonry_segment_indexes_for_mark(segments, "MW-1")) own.insert(index);
  for (auto _ : state) {
    benchmark::DoNotOptimize(_main_column_metrics_for_rows(payload["mwSketchMainColumns"], payload, 3.0, 1,
                                                           segments, {.allowed_segment_indexes = &own}));
  }
}
BENCHMARK(BM_MainColumnMetricsOfOneWall)->Unit(benchmark::kMillisecond);

}  // namespace
