// Room detection as the planner's Detect Rooms runs it (detection, then the issue list
// that the refresh shows) on the three shapes that once made it quadratic, at 1,000 and
// 10,000 walls; and detection alone on grids of rooms of 544 and 5,304 walls, whose
// ratio has a goal: ten times the walls in at most eleven times the time.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_goal.h"
#include "growth_side_by_side.h"
#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_validation.h"
#include "room_plan_bench_plans.h"

namespace {

using namespace kalvoro::roomplan;
using kalvoro::bench::room_grid_plan;
using kalvoro::bench::wall_shape_plan;
using kalvoro::bench::WallShape;

void detect_and_list_issues(benchmark::State& state, WallShape shape) {
  const RoomPlanDraft plan = wall_shape_plan(shape, static_cast<int>(state.range(0)));
  std::size_t issues = 0;
  for (auto _ : state) {
    RoomPlanDraft draft = plan;
    detect_rooms_in_draft(draft);
    issues = build_room_plan_issue_details(draft).size();
    benchmark::DoNotOptimize(issues);
  }
  state.counters["issues"] = static_cast<double>(issues);
  state.SetComplexityN(state.range(0));
}

void BM_DetectRoomsCollinearOverlappingWalls(benchmark::State& state) {
  detect_and_list_issues(state, WallShape::collinear_overlapping);
}
void BM_DetectRoomsWallsThroughOnePoint(benchmark::State& state) {
  detect_and_list_issues(state, WallShape::through_one_point);
}
void BM_DetectRoomsRandomWalls(benchmark::State& state) { detect_and_list_issues(state, WallShape::random); }
BENCHMARK(BM_DetectRoomsCollinearOverlappingWalls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectRoomsWallsThroughOnePoint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectRoomsRandomWalls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// 16 x 16 rooms are 544 walls, 51 x 51 rooms 5,304; a door in every fifth partition.
void BM_DetectRoomsGridOfRooms(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  // The planner detects again in its own draft, which holds the rooms of the detection
  // before: each round starts from that detected draft, restored outside the timing.
  RoomPlanDraft plan = room_grid_plan(side, side, side * (side - 1) * 2 / 5);
  detect_rooms_in_draft(plan);
  RoomPlanDraft draft;
  for (auto _ : state) {
    state.PauseTiming();
    draft = plan;
    state.ResumeTiming();
    detect_rooms_in_draft(draft);
    benchmark::DoNotOptimize(draft.rooms.data());
  }
  state.counters["walls"] = static_cast<double>(plan.outer_segments.size() + plan.partition_segments.size());
  kalvoro::bench::set_goal(state, "5,304 walls within 11 × the time of 544");
}
BENCHMARK(BM_DetectRoomsGridOfRooms)->Arg(16)->Arg(51)->Unit(benchmark::kMillisecond);

// The two grids above side by side: the large one's time and its ratio to the small one's.
void BM_DetectRoomsTenTimesTheWallsSideBySide(benchmark::State& state) {
  const auto grid_case = [](int side, RoomPlanDraft& draft) {
    auto plan = std::make_shared<RoomPlanDraft>(room_grid_plan(side, side, side * (side - 1) * 2 / 5));
    detect_rooms_in_draft(*plan);
    return kalvoro::bench::GrowthCase{[plan, &draft] { draft = *plan; },
                                      [&draft] {
                                        detect_rooms_in_draft(draft);
                                        benchmark::DoNotOptimize(draft.rooms.data());
                                      }};
  };
  RoomPlanDraft small_draft;
  RoomPlanDraft large_draft;
  kalvoro::bench::time_growth_side_by_side(state, grid_case(16, small_draft), 10, grid_case(51, large_draft));
  kalvoro::bench::set_goal(state, "over_small ≤ 11 (5,304 walls against 544)");
}
BENCHMARK(BM_DetectRoomsTenTimesTheWallsSideBySide)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
