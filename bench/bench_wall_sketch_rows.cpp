// The wall sketch's row model at scale: 2,000 retaining-wall segments in 40 families.
// Every add, delete, length edit, canvas edit and undo normalises all rows; every panel
// edit of a selected segment renumbers them; every INPUT takes the payload.
#include <benchmark/benchmark.h>

#include "core/geometry/segment_chain.h"
#include "core/geometry/wall_sketch_rows.h"

namespace {

using kalvoro::Json;
namespace wall = kalvoro::geometry::wall_sketch;

constexpr int kSegments = 2000;

Json drawn_rows() {
  Json rows = Json::array();
  const char* directions[] = {"right", "up", "left", "up"};
  for (int i = 0; i < kSegments; ++i) {
    rows.push_back(Json{{"direction", directions[i % 4]},
                        {"length_m", 1.0 + (i % 7) * 0.25},
                        {"base_mark", "RW-" + std::to_string(10 + i % 40)}});
  }
  return wall::_normalize_wall_segments(rows, wall::_default_wall_template_props("retwall"), "retwall");
}

void BM_NormalizeTwoThousandSegments(benchmark::State& state) {
  const Json rows = drawn_rows();
  const Json tpl = wall::_default_wall_template_props("retwall");
  for (auto _ : state) benchmark::DoNotOptimize(wall::_normalize_wall_segments(rows, tpl, "retwall"));
}
BENCHMARK(BM_NormalizeTwoThousandSegments)->Unit(benchmark::kMillisecond);

// The chain layout alone, which the wall rows are normalised on.
void BM_ChainOfTwoThousandSegments(benchmark::State& state) {
  const Json rows = drawn_rows();
  for (auto _ : state) benchmark::DoNotOptimize(kalvoro::geometry::segment::_normalize_segments(rows, 3.0));
}
BENCHMARK(BM_ChainOfTwoThousandSegments)->Unit(benchmark::kMillisecond);

void BM_RenumberTwoThousandSegments(benchmark::State& state) {
  const Json rows = drawn_rows();
  const Json tpl = wall::_default_wall_template_props("retwall");
  for (auto _ : state) benchmark::DoNotOptimize(wall::_renumber_wall_marks(rows, tpl));
}
BENCHMARK(BM_RenumberTwoThousandSegments)->Unit(benchmark::kMillisecond);

void BM_PayloadOfTwoThousandSegments(benchmark::State& state) {
  const Json rows = drawn_rows();
  const Json tpl = wall::_default_wall_template_props("retwall");
  for (auto _ : state) {
    benchmark::DoNotOptimize(wall::_wall_sketch_payload("retwall", rows, 7, std::string("1.0000|0.0000"), tpl, ""));
  }
}
BENCHMARK(BM_PayloadOfTwoThousandSegments)->Unit(benchmark::kMillisecond);

}  // namespace
