// A 1,000-segment chain of walls (every fourth an arc, each row carrying keys of its own)
// as an endpoint drag treats it: normalised on every pointer move, the dragged endpoint and
// its neighbour moved, and the chain sampled for the repaint.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/geometry/segment_chain.h"
#include "segment_chain_fixture.h"

namespace {

using kalvoro::Json;
namespace segment = kalvoro::geometry::segment;

constexpr int kSegments = 1000;

Json chain_rows() { return kalvoro::bench::zigzag_chain_rows(kSegments); }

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
