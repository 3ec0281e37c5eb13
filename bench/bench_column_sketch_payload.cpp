// The column sketch's payload at scale: 1,000 columns of three-level stacks in 25
// families on a grid of 64 axes, built at every INPUT (stacks re-fitted, centres resolved,
// axis indices matched), and the family spread of one panel edit over a 40-column family.
#include <benchmark/benchmark.h>

#include "core/geometry/column_sketch_families.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"

namespace {

using kalvoro::Json;
namespace col = kalvoro::column_sketch;
namespace grid = kalvoro::geometry::grid_sketch;

// 32 axes each way give 1,024 crossings, enough for one column per crossing: the last column, 999,
// sits at x_index 7, y_index 31.
constexpr int kAxesPerDirection = 32;
constexpr int kColumns = 1000;

Json positions() {
  Json list = Json::array();
  for (int i = 0; i < kAxesPerDirection; ++i) list.push_back(i * 5.0);
  return list;
}

Json stacked_columns() {
  Json entries = Json::array();
  for (int i = 0; i < kColumns; ++i) {
    Json stack = Json::array();
    // Three levels of 3.5 add up to the total_height of 10.5 set below; change them together.
    for (const char* level : {"GF", "LT1", "LT2"}) {
      stack.push_back(Json{{"from_level", level}, {"height", 3.5}, {"main_bar", 12}, {"main_dia", 19}});
    }
    // i % 25 yields the marks C-10 to C-34, each shared by 40 columns: rows 0, 25 and 50 are all
    // C-10.
    entries.push_back(Json{{"colBaseMark", "C-" + std::to_string(10 + i % 25)},
                           {"width", 0.4},
                           {"depth", 0.6},
                           {"total_height", 10.5},
                           {"segments", stack},
                           {"x_index", i % kAxesPerDirection},
                           {"y_index", i / kAxesPerDirection}});
  }
  // The column rows are normalized first, and that result is then placed on the same axis
  // positions in both directions.
  return grid::_normalize_footings(col::_normalize_column_rows(entries), grid::_default_template_props(), positions(),
                                   positions());
}

void BM_PayloadThousandStackedColumns(benchmark::State& state) {
  const Json rows = stacked_columns();
  const Json axes = grid::_segments_from_axes(positions(), positions());
  for (auto _ : state) benchmark::DoNotOptimize(col::_build_payload_columns(rows, axes));
}
BENCHMARK(BM_PayloadThousandStackedColumns)->Unit(benchmark::kMillisecond);

void BM_FamilySpreadInThousandColumns(benchmark::State& state) {
  const Json rows = stacked_columns();
  Json template_row = rows[0];
  // Only the row's own main_bar becomes 16, against the 12 given to each level.
  template_row["main_bar"] = 16;
  for (auto _ : state) {
    // Each pass starts from unedited rows, so the edit always has work to do. Copying the 1,000
    // rows is part of the measured time.
    Json copy = rows;
    col::_apply_template_to_group(copy, 0, template_row, "");
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_FamilySpreadInThousandColumns)->Unit(benchmark::kMillisecond);

}  // namespace
