// Room plan detection and validation on a grid of rooms drawn wall by wall (about 500
// walls, 100 doors in the partitions), and the face walk alone on a network of about
// 2,000 directed edges.
#include <benchmark/benchmark.h>

#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_primitives.h"
#include "core/roomplan/room_plan_validation.h"
#include "room_plan_bench_plans.h"

namespace {

using namespace kalvoro::roomplan;

using kalvoro::bench::room_grid_plan;

void BM_DetectRoomsGrid(benchmark::State& state) {
  const RoomPlanDraft plan = room_grid_plan(16, 15, 100);  // 511 walls
  for (auto _ : state) {
    RoomPlanDraft draft = plan;
    detect_rooms_in_draft(draft);
    benchmark::DoNotOptimize(draft.rooms.data());
  }
  state.counters["walls"] = static_cast<double>(plan.outer_segments.size() + plan.partition_segments.size());
}
BENCHMARK(BM_DetectRoomsGrid)->Unit(benchmark::kMillisecond);

void BM_ValidateGrid(benchmark::State& state) {
  RoomPlanDraft draft = room_grid_plan(16, 15, 100);
  detect_rooms_in_draft(draft);
  for (auto _ : state) {
    auto texts = validate_room_plan_draft(draft);
    auto details = build_room_plan_issue_details(draft);
    benchmark::DoNotOptimize(texts.data());
    benchmark::DoNotOptimize(details.data());
  }
}
BENCHMARK(BM_ValidateGrid)->Unit(benchmark::kMillisecond);

void BM_TraceFaces2000Edges(benchmark::State& state) {
  const RoomPlanDraft plan = room_grid_plan(22, 22, 0);  // 1,012 pieces, 2,024 directed edges
  const std::vector<RoomPlanSegment> pieces = _build_split_segments(plan);
  for (auto _ : state) {
    auto faces = _trace_wall_faces(pieces, _snap_step_m(plan), _tolerance_m(plan));
    benchmark::DoNotOptimize(faces.data());
  }
  state.counters["directed_edges"] = static_cast<double>(2 * pieces.size());
}
BENCHMARK(BM_TraceFaces2000Edges)->Unit(benchmark::kMillisecond);

}  // namespace
