// The slab form's output strip over a drawn slab of 50 edges and 10 voids: one refresh,
// payload building, the slab calculation with its bars clipped to the outline, the
// aggregation and the texts, which runs on every field change, every sketch apply and
// every draft restore.
#include <benchmark/benchmark.h>

#include <QLabel>

#include <memory>

#include "canvas_bench_app.h"
#include "core/geometry/boundary_slab.h"
#include "slab_sketch_fixture.h"
#include "ui/forms/base_form.h"
#include "ui/forms/slab_form.h"

namespace {

using kalvoro::Json;

void BM_SlabStripRefreshOfFiftyEdgesAndTenVoids(benchmark::State& state) {
  std::unique_ptr<kalvoro::ui::SlabForm> form(kalvoro::ui::BaseForm::create<kalvoro::ui::SlabForm>());
  const Json edges = kalvoro::bench::boundary_rows(1.0);
  const Json voids = kalvoro::bench::void_rows(1.0);
  form->_apply_slab_sketch_payload(Json{{"segments", edges},
                                        {"voids", voids},
                                        {"summary", kalvoro::geometry::boundary::_slab_sketch_summary(edges, voids)},
                                        {"slab_props", {{"slabMark", "S-01"}, {"slabFloor", "Lantai 2"}}}});
  for (auto _ : state) form->_update_slab_output_geometry();
  benchmark::DoNotOptimize(form->slabOutputCells.at("rebar")->text());
}
BENCHMARK(BM_SlabStripRefreshOfFiftyEdgesAndTenVoids)->Unit(benchmark::kMillisecond);

}  // namespace
