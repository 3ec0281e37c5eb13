// The segment-chain canvas at scale: one paint of 1,000 segments (every fourth an arc) and
// 1,000 markers into a 1600 x 1000 image with every hit cache rebuilt (one frame is 16 ms):
// repainted unchanged, after one segment's end moved (the paint alone, then with the rows
// handed in), a pan with the pointer and a wheel step to a scale no paint drew before, each
// timed with its event and paint; the same for a wall-sized sketch of 100 of each, hit
// tests at 1,000 pointer positions on the caches, and one pointer move of an endpoint drag
// on the 1,000-segment chain (normalised from the press-time snapshot each move) with the
// paint that shows it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "canvas_bench_app.h"
#include "core/geometry/segment_chain.h"
#include "segment_chain_fixture.h"
#include "ui/sketches/masonry_sketch_canvas.h"

namespace {

using kalvoro::Json;
using kalvoro::ui::MasonrySketchCanvas;

constexpr int kSegments = 1000;

// Normalised, so every row carries its length for the dimension.
Json chain_rows(int segments) {
  return kalvoro::geometry::segment::_normalize_segments(kalvoro::bench::zigzag_chain_rows(segments));
}

// As many markers as segments, a quarter of each kind.
Json marker_rows(int segments, int offset, bool main_column) {
  Json rows = Json::array();
  for (int i = 0; i < segments / 4; ++i) {
    Json row{{"segment_index", (i * 4 + offset) % segments}, {"position_ratio", 0.35}};
    if (main_column) row["rotation_deg"] = 30.0;
    rows.push_back(std::move(row));
  }
  return rows;
}

class BenchCanvas : public MasonrySketchCanvas {
 public:
  using MasonrySketchCanvas::_point_hits_empty_space;
  using MasonrySketchCanvas::_screen_segments;
  using MasonrySketchCanvas::_segment_handle_hits;
  using MasonrySketchCanvas::_segment_hit_index;
};

struct Scene {
  explicit Scene(int segments) : count(segments), rows(chain_rows(segments)) {
    canvas = std::make_unique<BenchCanvas>();
    bench.attach(*canvas, 1600, 1000);
    show(rows);
    paint();
  }
  void show(const Json& segment_rows) {
    canvas->set_sketch_data(segment_rows, marker_rows(count, 0, false), marker_rows(count, 1, false),
                            marker_rows(count, 2, true), marker_rows(count, 3, false), Json::array(), count / 2);
  }
  void paint() { bench.paint(); }
  int count;
  Json rows;

  // A canvas per chain size.
  static Scene& get(int segments = kSegments) {
    auto& scene = kalvoro::bench::kept_scene<std::map<int, std::unique_ptr<Scene>>>()[segments];
    if (!scene) scene = std::make_unique<Scene>(segments);
    return *scene;
  }

  kalvoro::bench::CanvasBenchApp bench;
  std::unique_ptr<BenchCanvas> canvas;
};

using kalvoro::bench::send_mouse;

void BM_PaintThousandSegmentsAndMarkers(benchmark::State& state) {
  Scene& scene = Scene::get();
  for (auto _ : state) {
    scene.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_PaintThousandSegmentsAndMarkers)->Unit(benchmark::kMillisecond);

// A segment in the middle of the chain gets a new end before each paint; the view's fit
// stays. Timed: the paint alone, or the whole frame of an edit, in which the owner hands all
// the rows back first.
void paint_after_edits(benchmark::State& state, bool time_the_rows) {
  Scene& scene = Scene::get();
  Json rows = scene.rows;
  Json& moved = rows[kSegments / 2 + 1];
  const double end_y = moved["end_y"].get<double>();
  int step = 0;
  for (auto _ : state) {
    if (!time_the_rows) state.PauseTiming();
    moved["end_y"] = end_y + 0.1 * (++step % 2);
    scene.show(rows);
    if (!time_the_rows) state.ResumeTiming();
    scene.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  scene.show(scene.rows);
  kalvoro::bench::set_frame_goal(state);
}

void BM_PaintThousandSegmentsAndMarkersAfterAnEdit(benchmark::State& state) { paint_after_edits(state, false); }
BENCHMARK(BM_PaintThousandSegmentsAndMarkersAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_ShowAndPaintThousandSegmentsAndMarkersAfterAnEdit(benchmark::State& state) { paint_after_edits(state, true); }
BENCHMARK(BM_ShowAndPaintThousandSegmentsAndMarkersAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_PanOnThousandSegmentsAndMarkers(benchmark::State& state) {
  Scene& scene = Scene::get();
  kalvoro::bench::time_pan_moves(state, scene.bench, *scene.canvas, QPointF(800.0, 500.0));
}
BENCHMARK(BM_PanOnThousandSegmentsAndMarkers)->Unit(benchmark::kMillisecond);

void BM_WheelStepToANewScaleOnThousandSegmentsAndMarkers(benchmark::State& state) {
  Scene& scene = Scene::get();
  kalvoro::bench::time_wheel_steps_to_new_scales(state, scene.bench, *scene.canvas, QPointF(700.0, 420.0));
}
BENCHMARK(BM_WheelStepToANewScaleOnThousandSegmentsAndMarkers)->Unit(benchmark::kMillisecond);

// A sketch of the size a wall usually has.
void BM_PaintHundredSegmentsAndMarkers(benchmark::State& state) {
  Scene& scene = Scene::get(100);
  for (auto _ : state) {
    scene.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_PaintHundredSegmentsAndMarkers)->Unit(benchmark::kMillisecond);

void BM_HitTestThousandPoints(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.paint();
  std::vector<QPointF> points;
  for (int i = 0; i < 1000; ++i) points.emplace_back(40.0 + (i * 37) % 1520, 30.0 + (i * 53) % 940);
  for (auto _ : state) {
    int hits = 0;
    for (const QPointF& point : points) {
      hits += scene.canvas->_segment_hit_index(point) >= 0 ? 1 : 0;
      hits += scene.canvas->_point_hits_empty_space(point) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_HitTestThousandPoints)->Unit(benchmark::kMillisecond);

void BM_EndpointDragMoveOnThousandSegments(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.paint();
  BenchCanvas& canvas = *scene.canvas;
  const QPointF handle = canvas._segment_handle_hits.back().center;
  send_mouse(canvas, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    const QPointF to = handle + QPointF(20.0 + step % 7, -15.0 - step % 5);
    send_mouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    scene.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
    ++step;
  }
  send_mouse(canvas, QEvent::MouseButtonRelease, handle, Qt::LeftButton, Qt::NoButton);
  scene.show(scene.rows);
  scene.paint();
  kalvoro::bench::set_frame_goal(state);
}
BENCHMARK(BM_EndpointDragMoveOnThousandSegments)->Unit(benchmark::kMillisecond);

}  // namespace
