// Drawn slabs as the item road recomputes them: a 50-edge boundary (every fifth edge an
// arc) with 10 voids of every shape, bars clipped at 150 and 200 mm; and the sketch side
// of the same slab (summary and the guard of an edited boundary).
#include <benchmark/benchmark.h>

#include "core/engine/calculator.h"
#include "core/geometry/boundary_slab.h"
#include "slab_sketch_fixture.h"

namespace {

using kalvoro::Json;
namespace boundary = kalvoro::geometry::boundary;
using kalvoro::bench::boundary_rows;
using kalvoro::bench::void_rows;

// Assembles the payload of one drawn slab and times the work done on it at two levels: the whole
// slab calculation, singly and in batches, and the sketch functions that take the edges and voids
// directly. The inputs are prepared before each loop, so only the calls themselves and the
// handling of their results are timed.
Json drawn_slab_payload() {
  const Json edges = boundary_rows(1.0);
  const Json voids = void_rows(1.0);
  // The length and width below are read from this summary, which also goes into the payload whole,
  // so the sizes agree with the drawn outline. Edges or voids changed after this point would leave
  // all three stale.
  const Json summary = boundary::_slab_sketch_summary(edges, voids);
  return Json{{"slabMark", "S-1"}, {"slabThick", 0.12}, {"slabLength", summary["bounding_length_m"]},
              {"slabWidth", summary["bounding_width_m"]}, {"slab_s_atas_x", 150}, {"slab_s_atas_y", 150},
              {"slab_s_bawah_x", 200}, {"slab_s_bawah_y", 200}, {"slabGeometrySource", "interactive_sketch"},
              {"slabSketchSegments", edges}, {"slabSketchVoids", voids}, {"slabSketchSummary", summary}};
}

void BM_CalculateDrawnSlab(benchmark::State& state) {
  const Json payload = drawn_slab_payload();
  kalvoro::engine::Calculator calculator;
  for (auto _ : state) {
    auto result = calculator.calculate_slab(payload);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_CalculateDrawnSlab);

// Repeats the same payload as many times as the argument says, so one iteration covers 100 slabs.
void BM_CalculateManyDrawnSlabs(benchmark::State& state) {
  const Json payload = drawn_slab_payload();
  kalvoro::engine::Calculator calculator;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      auto result = calculator.calculate_slab(payload);
      benchmark::DoNotOptimize(result);
    }
  }
  // Counting slabs rather than iterations makes the reported rate slabs per second, which stays
  // comparable if the batch size changes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalculateManyDrawnSlabs)->Arg(100);

void BM_SlabSketchSummary(benchmark::State& state) {
  const Json edges = boundary_rows(1.0);
  const Json voids = void_rows(1.0);
  for (auto _ : state) {
    auto summary = boundary::_slab_sketch_summary(edges, voids);
    benchmark::DoNotOptimize(summary);
  }
}
BENCHMARK(BM_SlabSketchSummary);

// Checks the same boundary against the same voids in each round, so the time is that of one full
// check with nothing edited in between.
void BM_ValidateEditedBoundary(benchmark::State& state) {
  const Json edges = boundary_rows(1.0);
  const Json voids = void_rows(1.0);
  for (auto _ : state) {
    auto verdict = boundary::_validate_slab_boundary_preview(edges, voids);
    benchmark::DoNotOptimize(verdict);
  }
}
BENCHMARK(BM_ValidateEditedBoundary);

}  // namespace
