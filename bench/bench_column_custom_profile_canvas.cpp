// The custom profile preview at scale: one paint of a 2,000-vertex closed outline (every
// side labelled, every node drawn) into an 800 x 600 image, label hit tests at 1,000
// pointer positions, and one pointer move of a node drag on that outline with the paint that
// shows it (the view and the outline rebuilt per move). One frame is 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <numbers>

#include "canvas_bench_app.h"
#include "core/geometry/column_custom_profile_editor.h"
#include "ui/sketches/column_custom_profile_canvas.h"

namespace {

using kalvoro::ProfilePoints;
using kalvoro::ui::ColumnCustomProfileCanvas;

constexpr int kVertices = 2000;

// A wavy ring of 2,000 vertices about 1 m across, closed: every side labelled.
ProfilePoints star_ring() {
  ProfilePoints points;
  for (int i = 0; i < kVertices; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / kVertices;
    const double radius = 0.5 + 0.02 * std::sin(40.0 * angle);
    points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  points.push_back(points.front());
  return points;
}

// The process's application and the canvas on the ring, painting into an 800 x 600 image.
struct Scene {
  kalvoro::bench::CanvasBenchApp app;
  ColumnCustomProfileCanvas canvas;

  Scene() {
    app.attach(canvas, 800, 600);
    canvas.set_points(star_ring(), false);
  }
  static Scene& get() { return kalvoro::bench::kept_scene<Scene>(); }
};

ColumnCustomProfileCanvas& canvas() { return Scene::get().canvas; }

void BM_PaintTwoThousandSides(benchmark::State& state) {
  Scene& scene = Scene::get();
  for (auto _ : state) {
    scene.app.paint();
    benchmark::DoNotOptimize(scene.app.image.bits());
  }
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_PaintTwoThousandSides)->Unit(benchmark::kMillisecond);

void BM_LabelAndNodeHits(benchmark::State& state) {
  ColumnCustomProfileCanvas& widget = canvas();
  for (auto _ : state) {
    const auto labels = widget.segment_labels();
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
      const QPointF pointer(26.0 + (i * 7919) % 748, 26.0 + (i * 104729) % 548);
      for (const auto& label : labels) {
        if (label.rect.adjusted(-4, -4, 4, 4).contains(pointer)) {
          ++hits;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_LabelAndNodeHits)->Unit(benchmark::kMillisecond);

void BM_DragMove(benchmark::State& state) {
  Scene& scene = Scene::get();
  ColumnCustomProfileCanvas& widget = scene.canvas;
  const QPointF node = widget.screen_of({0.5, 0.0});
  QMouseEvent press(QEvent::MouseButtonPress, node, node, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  int step = 0;
  for (auto _ : state) {
    const QPointF at = node + QPointF((step++ % 20) - 10.0, 3.0);
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    scene.app.paint();
    benchmark::DoNotOptimize(scene.app.image.bits());
  }
  QMouseEvent release(QEvent::MouseButtonRelease, node, node, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
  widget.set_points(star_ring(), false);
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

}  // namespace
