// The footing form's output strip over 2,000 sketched footings: the fast total alone, the
// same totals through the engine and the project aggregation (what the fast total
// replaces), and the whole strip refresh of a form, payload building and texts included,
// which runs on every change of a hidden field, every apply and every restore, and a
// whole draft restore.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "canvas_bench_app.h"
#include "core/engine/aggregation.h"
#include "core/engine/calculator.h"
#include "core/engine/footing_calculation.h"
#include "ui/forms/base_form.h"
#include "ui/forms/footing_form.h"

namespace {

using kalvoro::Json;
namespace engine = kalvoro::engine;

// Times the same footing rows at several depths: engine calls on plain payloads with no form
// involved, then a form that holds the sketch as its own state. The sketch is a fixed function of
// the row index, so every benchmark and every run works on identical data. The engine benchmarks
// take its footings as separate payloads, while the form benchmarks apply the whole sketch once
// before their loops. Each reports footings per second on the same count, so the figures can be
// set side by side.
constexpr int kFootings = 2000;
constexpr int kAxes = 50;

// 2,000 footings on a 50 x 40 grid in 40 families of mixed sizes and bars; every 25th is
// long enough to need spliced bars.
Json sketch() {
  Json footings = Json::array();
  for (int i = 0; i < kFootings; ++i) {
    // Plain lengths run from 1.2 to 2.0; every 25th row adds 12.0, giving 80 long footings of 13.2
    // to 14.0.
    const double size = 1.2 + 0.1 * (i % 9) + (i % 25 == 0 ? 12.0 : 0.0);
    // The family is i % 40 and the member number i / 40, so i = 85 is marked F-15-3 and each
    // family has 50 members. The size cycles do not line up with the 40 families, so members of
    // one family differ in size.
    footings.push_back(Json{{"mark", "F-" + std::to_string(10 + i % 40) + "-" + std::to_string(1 + i / 40)},
                            {"footFloor", i % 2 ? "Lantai 1" : "GF"},
                            {"footConcrete", i % 3 ? "K250" : "K300"},
                            {"footLength", size},
                            {"footWidth", 1.2 + 0.1 * (i % 7)},
                            {"footThick", 0.3 + 0.05 * (i % 3)},
                            {"footB0Thick", 0.05},
                            {"foot_d_atas_x", i % 4 ? 13 : 12},
                            {"foot_s_atas_x", 150},
                            {"foot_d_atas_y", 13},
                            {"foot_s_atas_y", 150},
                            {"foot_d_bawah_x", 16},
                            {"foot_s_bawah_x", 125},
                            {"foot_d_bawah_y", 16},
                            {"foot_s_bawah_y", 150},
                            {"footFormType", "Batako"},
                            {"footB0Type", "screed_b0"},
                            {"node_axes", {i % kAxes, kAxes + i / kAxes}},
                            {"x_index", i % kAxes},
                            {"y_index", i / kAxes}});
  }
  // The axis lists stay empty and the summary is written by hand. It counts 50 y axes and 2,500
  // nodes, though the footings fill only the first 40 y rows; the counts have to be kept in step
  // with the constants.
  return Json{{"axis_segments", Json::array()},
              {"x_axes", Json::array()},
              {"y_axes", Json::array()},
              {"footings", footings},
              {"selected_footing_index", 0},
              {"template_props", Json::object()},
              {"summary", {{"x_axis_count", kAxes}, {"y_axis_count", kAxes}, {"node_count", kAxes * kAxes},
                           {"footing_count", kFootings}}}};
}

// Turns each sketch row into a payload of its own with a quantity of 1, so 2,000 rows stay 2,000
// separate items and none are merged by mark.
std::vector<Json> payloads() {
  std::vector<Json> result;
  // Copied into a named value because sketch() returns a temporary, which a reference to its rows
  // would outlive.
  const Json rows = sketch()["footings"];
  for (const Json& row : rows) {
    Json payload = row;
    payload["footQty"] = 1;
    result.push_back(payload);
  }
  return result;
}

void BM_FastTotalOfTwoThousandFootings(benchmark::State& state) {
  const engine::Calculator calculator;
  // Built before the loop, so making the payloads is not part of the time.
  const std::vector<Json> rows = payloads();
  for (auto _ : state) benchmark::DoNotOptimize(engine::_fast_aggregate_footing_preview(calculator, rows));
  state.SetItemsProcessed(state.iterations() * kFootings);
}
BENCHMARK(BM_FastTotalOfTwoThousandFootings)->Unit(benchmark::kMillisecond);

void BM_EngineAndAggregationOfTwoThousandFootings(benchmark::State& state) {
  const engine::Calculator calculator;
  const std::vector<Json> rows = payloads();
  for (auto _ : state) {
    std::vector<engine::CalculationResult> results;
    // The result list is allocated, filled and freed inside the timed loop, since holding a full
    // result per footing is part of what this road costs.
    results.reserve(rows.size());
    for (const Json& row : rows) results.push_back(calculator.calculate_footing(row));
    benchmark::DoNotOptimize(engine::aggregate_project_data(results));
  }
  state.SetItemsProcessed(state.iterations() * kFootings);
}
BENCHMARK(BM_EngineAndAggregationOfTwoThousandFootings)->Unit(benchmark::kMillisecond);

void BM_FormStripRefreshOverTwoThousandFootings(benchmark::State& state) {
  std::unique_ptr<kalvoro::ui::FootingForm> form(kalvoro::ui::BaseForm::create<kalvoro::ui::FootingForm>());
  // The sketch is applied once, untimed; each pass then refreshes from what the form already
  // holds, which is why the call takes no rows.
  form->_apply_foot_sketch_payload(sketch());
  for (auto _ : state) form->_update_foot_output_geometry();
  state.SetItemsProcessed(state.iterations() * kFootings);
}
BENCHMARK(BM_FormStripRefreshOverTwoThousandFootings)->Unit(benchmark::kMillisecond);

void BM_SketchedPayloadsOfTwoThousandFootings(benchmark::State& state) {
  std::unique_ptr<kalvoro::ui::FootingForm> form(kalvoro::ui::BaseForm::create<kalvoro::ui::FootingForm>());
  form->_apply_foot_sketch_payload(sketch());
  // The built items are handed to DoNotOptimize so the compiler cannot drop the work as unused.
  for (auto _ : state) benchmark::DoNotOptimize(form->_build_footing_items_from_sketch());
  state.SetItemsProcessed(state.iterations() * kFootings);
}
BENCHMARK(BM_SketchedPayloadsOfTwoThousandFootings)->Unit(benchmark::kMillisecond);

// A restored draft writes every hidden field and then applies its sketch: one refresh.
void BM_RestoreDraftOfTwoThousandFootings(benchmark::State& state) {
  std::unique_ptr<kalvoro::ui::FootingForm> form(kalvoro::ui::BaseForm::create<kalvoro::ui::FootingForm>());
  form->_apply_foot_sketch_payload(sketch());
  // Exported once from the filled form, so every pass restores the same draft over a form that
  // already holds a sketch, not into an empty one.
  const Json draft = form->export_draft_data();
  for (auto _ : state) form->restore_draft_data(draft);
  state.SetItemsProcessed(state.iterations() * kFootings);
}
BENCHMARK(BM_RestoreDraftOfTwoThousandFootings)->Unit(benchmark::kMillisecond);

}  // namespace
