// The room plan workbook of a plan whose rooms are detected, written to a file as the
// planner's Export Excel writes it, on grids of rooms of 544 and 5,304 walls (256 and
// 2,601 rooms), whose ratio has a goal: ten times the walls in at most eleven times the time.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_goal.h"
#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_export.h"
#include "room_plan_bench_plans.h"

namespace {

using namespace kalvoro::roomplan;

void BM_RoomPlanWorkbookGridOfRooms(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  RoomPlanDraft draft = kalvoro::bench::room_grid_plan(side, side, side * (side - 1) * 2 / 5);
  detect_rooms_in_draft(draft);
  for (std::size_t i = 0; i < draft.rooms.size(); ++i) draft.rooms[i].finish_template_code = i % 2 ? "FF-01" : "FF-02";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kalvoro_bench_room_plan_workbook";
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / ("denah_" + std::to_string(side) + ".xlsx");
  for (auto _ : state) benchmark::DoNotOptimize(export_room_plan_excel(path, draft));
  std::filesystem::remove_all(folder);
  state.counters["rooms"] = static_cast<double>(draft.rooms.size());
  kalvoro::bench::set_goal(state, "5,304 walls within 11 × the time of 544");
}
BENCHMARK(BM_RoomPlanWorkbookGridOfRooms)->Arg(16)->Arg(51)->Unit(benchmark::kMillisecond);

}  // namespace
