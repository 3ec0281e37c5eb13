// The axis-grid canvas at scale: 100 axes (50 x, 50 y, so 2,500 crossings) and 2,000
// footings of every shape, painted into a 1600 x 1000 image with every hit list rebuilt.
// Each user action is timed with the paint that shows it (one frame is 16 ms): a repaint
// of the same state, a wheel step to a new scale, a pan, a drag of the selected footing's
// handle, and a form edit of the selected footing handed back with all rows; then node
// collection alone (quadratic in the axes), and pointer moves that only read the hit lists
// of the last paint (a hover repaints nothing).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <memory>

#include "canvas_bench_app.h"
#include "core/geometry/grid_sketch.h"
#include "ui/sketches/footing_sketch_canvas.h"

namespace {

using kalvoro::Json;
using kalvoro::ui::FootingSketchCanvas;
namespace grid = kalvoro::geometry::grid_sketch;

constexpr int kAxesPerDirection = 50;
constexpr int kItems = 2000;
constexpr double kSpacing = 4.0;  // m between axes

Json axis_positions() {
  Json positions = Json::array();
  for (int i = 0; i < kAxesPerDirection; ++i) positions.push_back(i * kSpacing);
  return positions;
}

// Footings on the first 2,000 crossings (x index, y index): mostly rectangles, every fifth
// round, every seventh rotated, every eleventh custom.
Json items() {
  const Json profile{{"points", Json::array({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})}};
  Json rows = Json::array();
  for (int i = 0; i < kItems; ++i) {
    const int xi = i % kAxesPerDirection;
    const int yi = i / kAxesPerDirection;
    Json row{{"mark", "F-01-" + std::to_string(i + 1)},
             {"footLength", 1.2},
             {"footWidth", 0.9},
             {"node_axes", {xi, kAxesPerDirection + yi}},
             {"center_x", xi * kSpacing},
             {"center_y", yi * kSpacing}};
    if (i % 5 == 0) row["itemShape"] = "round";
    else if (i % 7 == 0) row["rotation_deg"] = 30.0;
    else if (i % 11 == 0) row["custom_profile"] = profile;
    rows.push_back(std::move(row));
  }
  return rows;
}

struct Scene {
  Scene() {
    canvas = std::make_unique<FootingSketchCanvas>();
    bench.attach(*canvas, 1600, 1000);
    show(rows);
    paint();
  }
  void paint() { bench.paint(); }
  void show(const Json& rows) {
    canvas->set_state(axes, rows, {.selected_footing_index = kItems / 2});
  }

  static Scene& get() { return kalvoro::bench::kept_scene<Scene>(); }

  kalvoro::bench::CanvasBenchApp bench;
  std::unique_ptr<FootingSketchCanvas> canvas;
  Json axes = grid::_segments_from_axes(axis_positions(), axis_positions());
  Json rows = items();
};

void BM_PaintHundredAxesTwoThousandItems(benchmark::State& state) {
  Scene& scene = Scene::get();
  for (auto _ : state) {
    scene.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_PaintHundredAxesTwoThousandItems)->Unit(benchmark::kMillisecond);

void BM_WheelStepToANewScaleOnHundredAxesTwoThousandItems(benchmark::State& state) {
  Scene& scene = Scene::get();
  kalvoro::bench::time_wheel_steps_to_new_scales(state, scene.bench, *scene.canvas, QPointF(700.0, 420.0));
}
BENCHMARK(BM_WheelStepToANewScaleOnHundredAxesTwoThousandItems)->Unit(benchmark::kMillisecond);

void BM_PanOnHundredAxesTwoThousandItems(benchmark::State& state) {
  Scene& scene = Scene::get();
  kalvoro::bench::time_pan_moves(state, scene.bench, *scene.canvas, QPointF(800.0, 500.0));
}
BENCHMARK(BM_PanOnHundredAxesTwoThousandItems)->Unit(benchmark::kMillisecond);

// The form beside the canvas changes the selected footing's length, a new value each time,
// and the dialog hands every row back; timed with the paint that shows it.
void BM_FormEditHandedBackOnHundredAxesTwoThousandItems(benchmark::State& state) {
  Scene& scene = Scene::get();
  Json rows = scene.rows;
  Json& edited = rows[kItems / 2];
  long long step = 0;
  for (auto _ : state) {
    edited["footLength"] = 1.0 + 0.001 * static_cast<double>(++step % 1000);
    scene.show(rows);
    scene.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  scene.show(scene.rows);
  scene.paint();
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_FormEditHandedBackOnHundredAxesTwoThousandItems)->Unit(benchmark::kMillisecond);

// A drag of the selected (round) item's right handle: each pointer move goes a pixel further,
// turning back every fifty, resizes the item and is painted.
void BM_DragHandleOnHundredAxesTwoThousandItems(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.paint();
  const auto& handles = scene.canvas->_handle_hits;
  const auto right = std::find_if(handles.begin(), handles.end(), [](const auto& hit) { return hit.name == "right"; });
  if (right == handles.end()) {
    state.SkipWithError("the selected item shows no right handle");
    return;
  }
  QPointF pointer = right->center;
  kalvoro::bench::send_mouse(*scene.canvas, QEvent::MouseButtonPress, pointer, Qt::LeftButton, Qt::LeftButton);
  long long step = 0;
  for (auto _ : state) {
    pointer += QPointF((step++ / 50) % 2 == 0 ? 1.0 : -1.0, 0.0);
    kalvoro::bench::send_mouse(*scene.canvas, QEvent::MouseMove, pointer, Qt::NoButton, Qt::LeftButton);
    scene.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  kalvoro::bench::send_mouse(*scene.canvas, QEvent::MouseButtonRelease, pointer, Qt::LeftButton, Qt::NoButton);
  scene.show(scene.rows);
  scene.paint();
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_DragHandleOnHundredAxesTwoThousandItems)->Unit(benchmark::kMillisecond);

void BM_CollectNodesHundredAxes(benchmark::State& state) {
  Scene& scene = Scene::get();
  for (auto _ : state) benchmark::DoNotOptimize(scene.canvas->_collect_nodes());
}
BENCHMARK(BM_CollectNodesHundredAxes)->Unit(benchmark::kMillisecond);

// Pointer moves over the canvas: each reads every hit list for the hover cursor.
void BM_HoverThousandPoints(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.paint();
  std::vector<QPointF> points;
  for (int i = 0; i < 1000; ++i) points.emplace_back(40.0 + (i * 37) % 1520, 30.0 + (i * 53) % 940);
  for (auto _ : state) {
    for (const QPointF& point : points) {
      QMouseEvent event(QEvent::MouseMove, point, scene.canvas->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(scene.canvas.get(), &event);
    }
  }
}
BENCHMARK(BM_HoverThousandPoints)->Unit(benchmark::kMillisecond);

}  // namespace
