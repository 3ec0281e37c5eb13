// The beam canvas at scale: one paint of 2,000 spans (every fifth an arc, every tenth a
// circle) with their nodes into a 1600 x 1000 image, every hit cache rebuilt: repainted
// unchanged, after one span's end moved (as each pointer move of a stretch does; the paint
// alone, then with the rows handed in), a pan with the pointer and a wheel step to a scale no
// paint drew before (every span's look drawn anew), each timed with its event and paint.
// Then hit tests of spans and nodes at 1,000 pointer positions on the caches of that paint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "canvas_bench_app.h"
#include "core/geometry/beam_sketch_rows.h"
#include "ui/sketches/beam_sketch_canvas.h"

namespace {

using kalvoro::Json;
using kalvoro::ui::BeamSketchCanvas;

constexpr int kSpans = 2000;

// A grid of spans, 40 per row, 4 m each, alternating along x and y.
Json span_rows(int count) {
  Json rows = Json::array();
  for (int i = 0; i < count; ++i) {
    const double x = (i % 40) * 4.0;
    const double y = (i / 40) * 3.0;
    const bool along_y = i % 2 == 1;
    Json row{{"start_x", x}, {"start_y", y}, {"end_x", along_y ? x : x + 4.0}, {"end_y", along_y ? y + 3.0 : y},
             {"beam_mark", "B-" + std::to_string(i % 25)}};
    if (i % 10 == 0) row["shape"] = "circle";
    else if (i % 5 == 0) row["shape"] = "arc";
    rows.push_back(std::move(row));
  }
  return kalvoro::beam_sketch::_normalize_beam_segments(rows, 0.5);
}

class BenchCanvas : public BeamSketchCanvas {
 public:
  using BeamSketchCanvas::_screen_segments;
};

struct Scene {
  Scene() {
    canvas = std::make_unique<BenchCanvas>();
    app.attach(*canvas, 1600, 1000);
    canvas->set_sketch_data(rows, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(),
                            kSpans / 2);
    for (int i = 0; i < 200; ++i)
      canvas->_node_status_map[QString::fromStdString(kalvoro::beam_sketch::_node_key((i % 40) * 4.0, 0.0))] =
          i % 2 ? "applied" : "missing";
    app.paint();
  }
  static Scene& get() { return kalvoro::bench::kept_scene<Scene>(); }
  kalvoro::bench::CanvasBenchApp app;
  std::unique_ptr<BenchCanvas> canvas;
  Json rows = span_rows(kSpans);
};

void BM_PaintTwoThousandSpans(benchmark::State& state) {
  Scene& scene = Scene::get();
  for (auto _ : state) {
    scene.app.paint();
    benchmark::DoNotOptimize(scene.app.image.constBits());
  }
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_PaintTwoThousandSpans)->Unit(benchmark::kMillisecond);

// A span inside the grid gets a new end before each paint; the view's fit stays. Timed: the
// paint alone, or the whole frame of an edit, in which the workspace hands all the rows back
// first.
void paint_after_edits(benchmark::State& state, bool time_the_rows) {
  Scene& scene = Scene::get();
  Json rows = scene.rows;
  Json& moved = rows[1001];
  const double end_y = moved["end_y"].get<double>();
  int step = 0;
  for (auto _ : state) {
    if (!time_the_rows) state.PauseTiming();
    moved["end_y"] = end_y - 0.25 * (++step % 2);
    scene.canvas->set_sketch_data(rows, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(),
                                  kSpans / 2);
    if (!time_the_rows) state.ResumeTiming();
    scene.app.paint();
    benchmark::DoNotOptimize(scene.app.image.constBits());
  }
  scene.canvas->set_sketch_data(scene.rows, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(),
                                kSpans / 2);
  kalvoro::bench::set_frame_goal(state);
}

void BM_PaintTwoThousandSpansAfterAnEdit(benchmark::State& state) { paint_after_edits(state, false); }
BENCHMARK(BM_PaintTwoThousandSpansAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_ShowAndPaintTwoThousandSpansAfterAnEdit(benchmark::State& state) { paint_after_edits(state, true); }
BENCHMARK(BM_ShowAndPaintTwoThousandSpansAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_PanOnTwoThousandSpans(benchmark::State& state) {
  Scene& scene = Scene::get();
  kalvoro::bench::time_pan_moves(state, scene.app, *scene.canvas, QPointF(800.0, 500.0));
}
BENCHMARK(BM_PanOnTwoThousandSpans)->Unit(benchmark::kMillisecond);

void BM_WheelStepToANewScaleOnTwoThousandSpans(benchmark::State& state) {
  Scene& scene = Scene::get();
  kalvoro::bench::time_wheel_steps_to_new_scales(state, scene.app, *scene.canvas, QPointF(700.0, 420.0));
}
BENCHMARK(BM_WheelStepToANewScaleOnTwoThousandSpans)->Unit(benchmark::kMillisecond);

void BM_HitTestThousandPointsOnTwoThousandSpans(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.app.paint();
  std::vector<QPointF> points;
  for (int i = 0; i < 1000; ++i) points.emplace_back(40.0 + (i * 37) % 1520, 30.0 + (i * 53) % 940);
  for (auto _ : state) {
    int hits = 0;
    for (const QPointF& point : points) hits += scene.canvas->_segment_hit_index(point) >= 0 ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_HitTestThousandPointsOnTwoThousandSpans)->Unit(benchmark::kMillisecond);

}  // namespace
