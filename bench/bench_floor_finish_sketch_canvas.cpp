// The boundary canvas at scale: a closed 2,000-edge boundary (a 60 m circle of short
// edges) with 50 voids. Paints into a 1600 x 1000 image with every hit list rebuilt (a
// frame is 16 ms), each user action timed with its event and the paint that shows it:
// again unchanged, after each step of an endpoint drag, a pan with the pointer, a wheel step
// to a scale no paint drew before, and one pointer move of an endpoint drag that snaps onto
// a node (the snap search over the last paint's nodes plus the chain recomputed from the
// snapshot); and the slab canvas on the same boundary.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <numbers>

#include "canvas_bench_app.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/boundary_slab.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"
#include "ui/sketches/slab_sketch_canvas.h"

namespace {

using kalvoro::Json;
using kalvoro::ui::FloorFinishSketchCanvas;
namespace boundary = kalvoro::geometry::boundary;

constexpr int kEdges = 2000;
constexpr double kRadius = 60.0;  // m

Json circle_edges() {
  Json rows = Json::array();
  auto at = [](int i) {
    const double angle = 2.0 * std::numbers::pi * (i % kEdges) / kEdges;
    return std::pair{kRadius * std::cos(angle), kRadius * std::sin(angle)};
  };
  for (int i = 0; i < kEdges; ++i) {
    const auto [sx, sy] = at(i);
    const auto [ex, ey] = at(i + 1);
    rows.push_back(Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}});
  }
  return boundary::_normalize_segments(rows);
}

Json voids() {
  Json rows = Json::array();
  for (int i = 0; i < 50; ++i)
    rows.push_back(Json{{"center_x", -40.0 + (i % 10) * 8.0}, {"center_y", -20.0 + (i / 10) * 8.0},
                        {"width_m", 2.0}, {"length_m", 1.5}});
  return rows;
}

class Canvas : public FloorFinishSketchCanvas {
 public:
  void send(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &event);
  }
};

struct Scene {
  Scene() {
    canvas = std::make_unique<Canvas>();
    bench.attach(*canvas, 1600, 1000);
    show();
    bench.paint();
  }
  // The scene as first shown: every seventh edge without skirting, edge 1,000 selected.
  void show() {
    Json no_skirting = Json::array();
    for (int i = 0; i < kEdges; i += 7) no_skirting.push_back(i);
    canvas->set_sketch_data(circle_edges(), voids(), no_skirting, kEdges / 2, 3);
  }
  // The scene, its canvas attached to the image (the slab scene shares it).
  static Scene& get() {
    Scene& scene = kalvoro::bench::kept_scene<Scene>();
    scene.bench.attach(*scene.canvas, 1600, 1000);
    return scene;
  }
  kalvoro::bench::CanvasBenchApp bench;
  std::unique_ptr<Canvas> canvas;
};

void BM_PaintTwoThousandEdges(benchmark::State& state) {
  Scene& scene = Scene::get();
  for (auto _ : state) {
    scene.bench.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_PaintTwoThousandEdges)->Unit(benchmark::kMillisecond);

// A paint after each step of an endpoint drag: the edges either side of one node change
// between paints, the rest stay.
void BM_PaintWhileDraggingAnEndpoint(benchmark::State& state) {
  Scene& scene = Scene::get();
  Json rows[2] = {circle_edges(), circle_edges()};
  const size_t edge = kEdges / 3;
  rows[1][edge]["end_x"] = rows[1][edge]["end_x"].get<double>() * 0.98;
  rows[1][edge + 1]["start_x"] = rows[1][edge]["end_x"];
  rows[1] = boundary::_normalize_segments(rows[1]);
  int step = 0;
  for (auto _ : state) {
    scene.canvas->set_sketch_data(rows[step++ % 2], voids(), Json::array(), static_cast<int>(edge));
    scene.bench.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_PaintWhileDraggingAnEndpoint)->Unit(benchmark::kMillisecond);

void BM_PanOnTwoThousandEdges(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.show();
  kalvoro::bench::time_pan_moves(state, scene.bench, *scene.canvas, QPointF(800.0, 500.0));
}
BENCHMARK(BM_PanOnTwoThousandEdges)->Unit(benchmark::kMillisecond);

// Each iteration presses the end handle of the selected edge, moves it onto a node ten
// edges further on (within the snap distance), paints what that shows and releases.
void BM_SnappingDragMove(benchmark::State& state) {
  Scene& scene = Scene::get();
  Canvas& canvas = *scene.canvas;
  const Json rows = circle_edges();
  const auto end = boundary::_segment_endpoint(rows, kEdges / 2, "end");
  const auto node = boundary::_segment_endpoint(rows, kEdges / 2 + 10, "end");
  for (auto _ : state) {
    state.PauseTiming();
    canvas.set_sketch_data(rows, voids(), Json::array(), kEdges / 2);
    scene.bench.paint();
    const QPointF handle = canvas.screen_of({end.x, end.y});
    const QPointF target = canvas.screen_of({node.x, node.y}) + QPointF(3.0, 0.0);
    canvas.send(QEvent::MouseButtonPress, handle, Qt::LeftButton);
    state.ResumeTiming();
    canvas.send(QEvent::MouseMove, target, Qt::LeftButton);
    scene.bench.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
    state.PauseTiming();
    canvas.send(QEvent::MouseButtonRelease, target, Qt::NoButton);
    state.ResumeTiming();
  }
  canvas.set_sketch_data(rows, voids(), Json::array(), kEdges / 2);
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_SnappingDragMove)->Unit(benchmark::kMillisecond);

// The slab canvas on the same boundary with every tenth edge an arc (24 pieces each) and
// the 50 voids as rectangles, circles and polygons.
struct SlabScene {
  SlabScene() {
    Json rows = circle_edges();
    for (size_t i = 0; i < rows.size(); i += 10) rows[i]["shape"] = "arc";
    rows = boundary::_normalize_slab_segments(rows);
    Json holes = voids();
    for (size_t i = 0; i < holes.size(); ++i) {
      if (i % 3 == 1) {
        holes[i]["shape"] = "circle";
        holes[i]["radius_m"] = 0.8;
      } else if (i % 3 == 2) {
        const double x = holes[i]["center_x"].get<double>();
        const double y = holes[i]["center_y"].get<double>();
        holes[i]["shape"] = "poly";
        holes[i]["points"] = Json::array({Json{{"x", x - 1}, {"y", y - 1}}, Json{{"x", x + 1}, {"y", y - 1}},
                                          Json{{"x", x}, {"y", y + 1}}});
      }
    }
    canvas = std::make_unique<kalvoro::ui::SlabSketchCanvas>();
    bench.attach(*canvas, 1600, 1000);
    canvas->set_sketch_data(rows, holes, Json::array(), kEdges / 2 + 5, 2);
    bench.paint();
  }
  static SlabScene& get() {
    SlabScene& scene = kalvoro::bench::kept_scene<SlabScene>();
    scene.bench.attach(*scene.canvas, 1600, 1000);
    return scene;
  }
  kalvoro::bench::CanvasBenchApp& bench = Scene::get().bench;
  std::unique_ptr<kalvoro::ui::SlabSketchCanvas> canvas;
};

void BM_SlabPaintTwoThousandEdges(benchmark::State& state) {
  SlabScene& scene = SlabScene::get();
  for (auto _ : state) {
    scene.bench.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_SlabPaintTwoThousandEdges)->Unit(benchmark::kMillisecond);

// Last, as the thousands of images a new scale prepares and drops leave the heap busier for
// whatever runs after it.
void BM_WheelStepToANewScaleOnTwoThousandEdges(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.show();
  kalvoro::bench::time_wheel_steps_to_new_scales(state, scene.bench, *scene.canvas, QPointF(700.0, 420.0));
}
BENCHMARK(BM_WheelStepToANewScaleOnTwoThousandEdges)->Unit(benchmark::kMillisecond);

}  // namespace
