// The room plan workbook of a plan whose rooms are detected, written to a file as the
// planner's Export Excel writes it, on grids of rooms of 544 and 5,304 walls (256 and
// 2,601 rooms), whose ratio has a goal: ten times the walls in at most eleven times the time.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_goal.h"
#include "growth_side_by_side.h"
#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_export.h"
#include "room_plan_bench_plans.h"

namespace {

using namespace kalvoro::roomplan;

RoomPlanDraft detected_grid(int side) {
  RoomPlanDraft draft = kalvoro::bench::room_grid_plan(side, side, side * (side - 1) * 2 / 5);
  detect_rooms_in_draft(draft);
  for (std::size_t i = 0; i < draft.rooms.size(); ++i) draft.rooms[i].finish_template_code = i % 2 ? "FF-01" : "FF-02";
  return draft;
}

const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "kalvoro_bench_room_plan_workbook";

std::filesystem::path workbook_path(int side) { return kFolder / ("denah_" + std::to_string(side) + ".xlsx"); }

void BM_RoomPlanWorkbookGridOfRooms(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const RoomPlanDraft draft = detected_grid(side);
  std::filesystem::create_directories(kFolder);
  for (auto _ : state) benchmark::DoNotOptimize(export_room_plan_excel(workbook_path(side), draft));
  std::filesystem::remove_all(kFolder);
  state.counters["rooms"] = static_cast<double>(draft.rooms.size());
  kalvoro::bench::set_goal(state, "5,304 walls within 11 × the time of 544");
}
BENCHMARK(BM_RoomPlanWorkbookGridOfRooms)->Arg(16)->Arg(51)->Unit(benchmark::kMillisecond);

// The two workbooks above side by side: the large one's time and its ratio to the small one's.
void BM_RoomPlanWorkbookTenTimesTheWallsSideBySide(benchmark::State& state) {
  const RoomPlanDraft small = detected_grid(16);
  const RoomPlanDraft large = detected_grid(51);
  std::filesystem::create_directories(kFolder);
  const auto workbook_case = [](const RoomPlanDraft& draft, int side) {
    return kalvoro::bench::GrowthCase{
        {}, [&draft, side] { benchmark::DoNotOptimize(export_room_plan_excel(workbook_path(side), draft)); }};
  };
  kalvoro::bench::time_growth_side_by_side(state, workbook_case(small, 16), 10, workbook_case(large, 51));
  std::filesystem::remove_all(kFolder);
  kalvoro::bench::set_goal(state, "over_small ≤ 11 (5,304 walls against 544)");
}
BENCHMARK(BM_RoomPlanWorkbookTenTimesTheWallsSideBySide)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
