// Drawn slabs as the item road recomputes them: a 50-edge boundary (every fifth edge an
// arc) with 10 voids of every shape, bars clipped at 150 and 200 mm; and the sketch side
// of the same slab (summary and the guard of an edited boundary).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "core/engine/calculator.h"
#include "core/geometry/boundary_slab.h"

namespace {

using kalvoro::Json;
namespace boundary = kalvoro::geometry::boundary;

constexpr int kEdges = 50;
constexpr int kVoids = 10;

Json boundary_rows(double scale) {
  Json rows = Json::array();
  auto corner = [&](int i) {
    const double angle = 2.0 * std::numbers::pi * i / kEdges;
    return std::pair{scale * (10.0 + 10.0 * std::cos(angle)), scale * (7.5 + 7.5 * std::sin(angle))};
  };
  for (int i = 0; i < kEdges; ++i) {
    const auto [sx, sy] = corner(i);
    const auto [ex, ey] = corner((i + 1) % kEdges);
    Json row{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"shape", i % 5 == 0 ? "arc" : "line"}};
    rows.push_back(std::move(row));
  }
  return boundary::_normalize_slab_segments(rows);
}

Json void_rows(double scale) {
  Json rows = Json::array();
  for (int i = 0; i < kVoids; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / kVoids;
    const double cx = scale * (10.0 + 5.0 * std::cos(angle));
    const double cy = scale * (7.5 + 3.5 * std::sin(angle));
    switch (i % 3) {
      case 0:
        rows.push_back(Json{{"shape", "rect"}, {"center_x", cx}, {"center_y", cy}, {"width_m", scale * 1.2}, {"length_m", scale * 0.8}});
        break;
      case 1:
        rows.push_back(Json{{"shape", "circle"}, {"center_x", cx}, {"center_y", cy}, {"radius_m", scale * 0.5}});
        break;
      default:
        rows.push_back(Json{{"shape", "poly"}, {"center_x", cx}, {"center_y", cy},
                            {"points", Json::array({Json{{"x", cx - 0.6 * scale}, {"y", cy - 0.4 * scale}},
                                                    Json{{"x", cx + 0.6 * scale}, {"y", cy - 0.4 * scale}},
                                                    Json{{"x", cx}, {"y", cy + 0.6 * scale}}})}});
    }
  }
  return rows;
}

Json drawn_slab_payload() {
  const Json edges = boundary_rows(1.0);
  const Json voids = void_rows(1.0);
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

void BM_CalculateManyDrawnSlabs(benchmark::State& state) {
  const Json payload = drawn_slab_payload();
  kalvoro::engine::Calculator calculator;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      auto result = calculator.calculate_slab(payload);
      benchmark::DoNotOptimize(result);
    }
  }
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
