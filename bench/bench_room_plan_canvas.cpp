// The room plan canvas at scale, a plan of 500 walls, 100 doors, its 240 rooms and a few
// voids in a 1600 x 1000 canvas, each user action timed with its event and the full paint
// that shows it (one frame is 16 ms): an unchanged repaint, a wheel step to a scale never
// drawn before, a pan with the pointer, and a pointer move of a void drag; and the hit
// tests of a press (node, void, door, wall, room) at 1,000 points of that plan.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/roomplan/room_plan_primitives.h"
#include "core/roomplan/room_plan_templates.h"
#include "core/roomplan/room_plan_view.h"
#include "canvas_bench_app.h"
#include "ui/architecture/room_plan_canvas.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::roomplan;

constexpr int kColumns = 16;  // rooms across, 4 m each
constexpr int kRows = 15;     // rooms down, 3 m each
constexpr double kRoomWidth = 4.0;
constexpr double kRoomDepth = 3.0;

// A grid of rooms: the perimeter in outer walls, the rest partitions; 500 walls in all.
RoomPlanDraft grid_plan() {
  RoomPlanDraft draft = build_empty_room_plan_draft();
  auto add = [&](double sx, double sy, double ex, double ey, bool outer) {
    auto& rows = outer ? draft.outer_segments : draft.partition_segments;
    if (draft.outer_segments.size() + draft.partition_segments.size() >= 500) return;
    rows.push_back(_make_segment_row(outer ? "outer" : "partition", {sx, sy}, {ex, ey}, outer ? 200.0 : 120.0, "as"));
  };
  for (int j = 0; j <= kRows; ++j) {
    for (int i = 0; i < kColumns; ++i) {
      add(i * kRoomWidth, j * kRoomDepth, (i + 1) * kRoomWidth, j * kRoomDepth, j == 0 || j == kRows);
    }
  }
  for (int i = 0; i <= kColumns; ++i) {
    for (int j = 0; j < kRows; ++j) {
      add(i * kRoomWidth, j * kRoomDepth, i * kRoomWidth, (j + 1) * kRoomDepth, i == 0 || i == kColumns);
    }
  }
  for (int k = 0; k < 100; ++k) {
    const auto& wall = draft.partition_segments[static_cast<std::size_t>(k * 3)];
    draft.openings.push_back(Json{{"opening_type", "door"},
                                  {"center_x", (wall.start_x + wall.end_x) / 2.0},
                                  {"center_y", (wall.start_y + wall.end_y) / 2.0},
                                  {"width_m", 0.9},
                                  {"angle_deg", wall.angle_deg}});
  }
  int number = 1;
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kColumns; ++i) {
      RoomPlanRoom room;
      room.room_code = "R-" + std::to_string(number);
      room.room_name = "Ruang " + std::to_string(number);
      room.finish_template_code = number % 2 ? "FF-01" : "FF-02";
      const double x0 = i * kRoomWidth + 0.1;
      const double y0 = j * kRoomDepth + 0.1;
      room.polygon_points = {{x0, y0}, {x0 + kRoomWidth - 0.2, y0}, {x0 + kRoomWidth - 0.2, y0 + kRoomDepth - 0.2},
                             {x0, y0 + kRoomDepth - 0.2}};
      room.centroid_x = x0 + kRoomWidth / 2.0 - 0.1;
      room.centroid_y = y0 + kRoomDepth / 2.0 - 0.1;
      draft.rooms.push_back(room);
      ++number;
    }
  }
  for (int k = 0; k < 10; ++k) draft.voids.push_back(RoomPlanVoid{"rect", k * 6.0 + 2.0, 7.5, 0.8, 0.6});
  return draft;
}

struct Scene {
  Scene() : draft(grid_plan()) {
    canvas = std::make_unique<kalvoro::ui::RoomPlanCanvas>();
    bench.attach(*canvas, 1600, 1000);
    canvas->set_draft(draft);
    kalvoro::ui::RoomPlanCanvas::TemplateMap templates;
    for (const auto& row : default_room_finish_templates()) templates[row.template_code] = row;
    canvas->set_finish_templates(templates);
    canvas->set_selected_room_code("R-20");
    canvas->set_selected_segment("partition", 40);
    bench.paint();
  }

  RoomPlanDraft draft;
  std::unique_ptr<kalvoro::ui::RoomPlanCanvas> canvas;
  kalvoro::bench::CanvasBenchApp bench;
};

// The room plan canvas paints on the thread that asks, whatever the sketch lanes are set to.
void set_one_thread_frame_goal(benchmark::State& state) {
  kalvoro::bench::set_goal(state, kalvoro::bench::kFrameGoal, "1 paint thread");
}

void BM_PaintFiveHundredWallPlan(benchmark::State& state) {
  Scene& scene = kalvoro::bench::kept_scene<Scene>();
  for (auto _ : state) {
    scene.bench.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  set_one_thread_frame_goal(state);
}
BENCHMARK(BM_PaintFiveHundredWallPlan)->Unit(benchmark::kMillisecond);

// One wheel notch in over the middle of the plan and the full paint at the new scale.
void BM_WheelStepToNewScaleFiveHundredWallPlan(benchmark::State& state) {
  Scene& scene = kalvoro::bench::kept_scene<Scene>();
  kalvoro::bench::time_wheel_steps_to_new_scales(state, scene.bench, *scene.canvas, QPointF(800.0, 500.0));
  set_one_thread_frame_goal(state);
}
BENCHMARK(BM_WheelStepToNewScaleFiveHundredWallPlan)->Unit(benchmark::kMillisecond);

void BM_PanFiveHundredWallPlan(benchmark::State& state) {
  Scene& scene = kalvoro::bench::kept_scene<Scene>();
  kalvoro::bench::time_pan_moves(state, scene.bench, *scene.canvas, QPointF(800.0, 500.0));
  set_one_thread_frame_goal(state);
}
BENCHMARK(BM_PanFiveHundredWallPlan)->Unit(benchmark::kMillisecond);

// The press on a void's centre (untimed), then each pointer move of the drag with its paint:
// 4 px right and 3 px up, turning back every hundred moves; the void is put back after.
void BM_VoidDragMoveFiveHundredWallPlan(benchmark::State& state) {
  Scene& scene = kalvoro::bench::kept_scene<Scene>();
  kalvoro::ui::RoomPlanCanvas& canvas = *scene.canvas;
  const RoomPlanVoid kept = scene.draft.voids[4];
  const std::optional<PlanPoint> anchor = canvas.selected_anchor_point();
  scene.bench.paint();
  QPointF pointer = canvas._world_to_screen({kept.center_x, kept.center_y});
  kalvoro::bench::send_mouse(canvas, QEvent::MouseButtonPress, pointer, Qt::LeftButton, Qt::LeftButton);
  long long step = 0;
  for (auto _ : state) {
    const double way = (step++ / 100) % 2 == 0 ? 1.0 : -1.0;
    pointer += QPointF(4.0 * way, -3.0 * way);
    kalvoro::bench::send_mouse(canvas, QEvent::MouseMove, pointer, Qt::NoButton, Qt::LeftButton);
    scene.bench.paint();
    benchmark::DoNotOptimize(scene.bench.image.constBits());
  }
  kalvoro::bench::send_mouse(canvas, QEvent::MouseButtonRelease, pointer, Qt::LeftButton, Qt::NoButton);
  scene.draft.voids[4] = kept;
  canvas.set_selected_anchor_point(anchor, false);
  scene.bench.paint();
  set_one_thread_frame_goal(state);
}
BENCHMARK(BM_VoidDragMoveFiveHundredWallPlan)->Unit(benchmark::kMillisecond);

void BM_PressHitTestsThousandPoints(benchmark::State& state) {
  Scene& scene = kalvoro::bench::kept_scene<Scene>();
  scene.bench.paint();
  std::vector<PlanPoint> points;
  for (int i = 0; i < 1000; ++i) {
    points.push_back(scene.canvas->_screen_to_world(QPointF(40.0 + (i * 37) % 1520, 30.0 + (i * 53) % 940)));
  }
  const PickRadii radii = _pick_radii(scene.canvas->last_fit().scale);
  for (auto _ : state) {
    int hits = 0;
    for (const PlanPoint& point : points) {
      hits += _nearest_node(scene.draft, point, radii.node) ? 1 : 0;
      hits += _nearest_void(scene.draft, point, radii.void_) ? 1 : 0;
      hits += _nearest_door(scene.draft, point, radii.door) ? 1 : 0;
      hits += _nearest_segment(scene.draft, point, radii.wall) ? 1 : 0;
      hits += _room_code_at_world_point(scene.draft, point).empty() ? 0 : 1;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_PressHitTestsThousandPoints)->Unit(benchmark::kMillisecond);

}  // namespace
