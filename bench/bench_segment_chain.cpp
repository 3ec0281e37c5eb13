// A 1,000-segment chain of walls (every fourth an arc, each row carrying keys of its own)
// as an endpoint drag treats it: normalised on every pointer move, the dragged endpoint and
// its neighbour moved, and the chain sampled for the repaint.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/geometry/segment_chain.h"

namespace {

using kalvoro::Json;
namespace segment = kalvoro::geometry::segment;

constexpr int kSegments = 1000;

// A zig-zag of 1.2 m runs, stored by coordinates as the sketch keeps them.
Json chain_rows() {
  Json rows = Json::array();
  double x = 0.0;
  double y = 0.0;
  for (int i = 0; i < kSegments; ++i) {
    const double angle = (i % 2 == 0 ? 20.0 : -35.0) * 3.14159265358979 / 180.0;
    const double end_x = x + 1.2 * std::cos(angle);
    const double end_y = y + 1.2 * std::sin(angle);
    Json row{{"start_x", x},       {"start_y", y},          {"end_x", end_x},
             {"end_y", end_y},     {"height_m", 3.5},       {"base_mark", i < 500 ? "MW" : "W-02"},
             {"beam_mark", "B-01"}, {"support_hint", i % 3}};
    if (i % 4 == 0) {
      row["geometry_type"] = "arc";
      row["arc_bulge_m"] = 0.2;
    }
    rows.push_back(std::move(row));
    x = end_x;
    y = end_y;
  }
  return rows;
}

void BM_NormalizeChain(benchmark::State& state) {
  const Json rows = chain_rows();
  for (auto _ : state) {
    Json chain = segment::_normalize_segments(rows);
    benchmark::DoNotOptimize(chain);
  }
  state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_NormalizeChain)->Unit(benchmark::kMicrosecond);

void BM_DragSharedEndpoint(benchmark::State& state) {
  const Json rows = segment::_normalize_segments(chain_rows());
  double offset = 0.0;
  for (auto _ : state) {
    offset = offset > 0.5 ? 0.0 : offset + 0.01;
    Json chain = segment::_move_shared_endpoint(rows, kSegments / 2, "end", 600.0 + offset, 1.0);
    benchmark::DoNotOptimize(chain);
  }
}
BENCHMARK(BM_DragSharedEndpoint)->Unit(benchmark::kMicrosecond);

void BM_SampleChainForRepaint(benchmark::State& state) {
  const Json rows = segment::_normalize_segments(chain_rows());
  for (auto _ : state) {
    size_t points = 0;
    for (const Json& row : rows) points += segment::_segment_sample_world_points(row, 28).size();
    benchmark::DoNotOptimize(points);
  }
}
BENCHMARK(BM_SampleChainForRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
