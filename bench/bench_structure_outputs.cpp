// The structural outputs on projects of growing size: the bar bending schedule with its
// offcut reuse, the workbook exported from the template and updated in place, and the
// PDF report. Each size should cost about ten times the size ten times smaller; the
// 20,000-element runs are timed once, they take seconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "core/reports/pdf_report.h"
#include "core/reports/structure_rows.h"
#include "core/reports/structure_workbook.h"
#include "bench_goal.h"
#include "peak_memory.h"
// The report tests' hand-made bar lines and stirrup entries.
#include "../tests/core/reports/report_fixtures.h"

namespace {

namespace fs = std::filesystem;
using kalvoro::Json;
using kalvoro::engine::CalculationResult;
using kalvoro::engine::make_steel_item;
using kalvoro::engine::SteelItem;
using kalvoro::engine::StirrupEntry;

// A bar line of `qty` bars of `len` m in `pieces` stock pieces.
SteelItem bar(int dia, int qty, double len, int pieces) {
  return kalvoro::test::bar(fmt::format("Tul. Kontinu {}D{}", qty, dia), dia, qty, len, len, pieces);
}

StirrupEntry stirrup(const char* type, int dia, int count, double length, double width, double height) {
  return kalvoro::test::stirrup_entry(type, dia, count, length, width, height, 0.025);
}

// A building of beams, columns, footings and slabs on ground in equal shares, the
// lengths varied so that offcuts find pieces of every size to serve.
std::vector<CalculationResult> project(int count) {
  std::vector<CalculationResult> items;
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    CalculationResult item;
    item.qty = 1;
    item.grid = fmt::format("{}/{}-{}", static_cast<char>('A' + i % 12), 1 + i % 9, 2 + i % 9);
    item.concrete = i % 3 == 0 ? "K300" : "K250";
    double vary = 0.05 * (i % 17);
    switch (i % 4) {
      case 0:
        item.type = "Beam";
        item.code = fmt::format("B-{:05d}", i / 4 + 1);
        item.volume = 0.36 + vary;
        item.formwork = 3.6 + vary;
        item.steel = {make_steel_item(bar(13, 2 + i % 3, 7.35 + vary, 1)), make_steel_item(bar(16, 3, 15.0 + vary, 2))};
        item.stirrup_segments = {stirrup("BEGEL TUMPUAN", 10, 20, 1.1, 0.25, 0.4),
                                 stirrup("BEGEL LAPANGAN", 10, 15, 1.1, 0.25, 0.4)};
        break;
      case 1:
        item.type = "Column";
        item.code = fmt::format("C-{:05d}", i / 4 + 1);
        item.volume = 0.5 + vary;
        item.formwork = 4.0 + vary;
        item.steel = {make_steel_item(bar(16, 8, 4.2 + vary, 1))};
        item.stirrup_segments = {stirrup("BEGEL TUMPUAN", 10, 30, 1.5 + vary, 0.4, 0.4),
                                 stirrup("BEGEL LAPANGAN", 10, 20, 1.5 + vary, 0.4, 0.4)};
        break;
      case 2:
        item.type = "Footing";
        item.code = fmt::format("F-{:05d}", i / 4 + 1);
        item.volume = 0.6 + vary;
        item.formwork = 1.2;
        item.b0_volume = 0.1;
        item.steel = {make_steel_item(bar(13, 14, 1.7 + vary, 1))};
        item.steel_layer2 = {make_steel_item(bar(13, 14, 1.4 + vary, 1))};
        item.source_data = Json{{"footLength", 1.5}, {"footWidth", 1.2}, {"footThick", 0.4}};
        break;
      default:
        item.type = "Slab on Ground";
        item.code = fmt::format("S-{:05d}", i / 4 + 1);
        item.volume = 1.2 + vary;
        item.on_ground = true;
        item.b0_volume = 0.4;
        item.steel = {make_steel_item(bar(10, 25, 4.8 + vary, 1))};
        item.source_data = Json{{"slabOnGround", true}};
        break;
    }
    items.push_back(std::move(item));
  }
  return items;
}

const Json kProject = {{"name", "Bench"}, {"location", "Jakarta"}, {"date", "2026-01-01"}};

fs::path bench_file(const char* name) { return fs::temp_directory_path() / name; }

void BM_ScheduleRows(benchmark::State& state) {
  auto items = project(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kalvoro::reports::_build_steel_rows(items));
}
BENCHMARK(BM_ScheduleRows)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ExportProjectExcel(benchmark::State& state) {
  auto items = project(static_cast<int>(state.range(0)));
  auto path = bench_file("kalvoro_bench_export.xlsx");
  for (auto _ : state) kalvoro::reports::export_project_excel(path, kProject, items, {}, {});
  fs::remove(path);
}

// The linked workbook holds the project as last exported, one element fewer.
fs::path linked_workbook(const std::vector<CalculationResult>& items, const char* name) {
  auto path = bench_file(name);
  auto older = items;
  older.pop_back();
  kalvoro::reports::export_project_excel(path, kProject, older, {}, {});
  return path;
}

// The same, made by a child process, so that the peak memory of this process is that of
// what it does after: as for a user who opens the project and updates its workbook.
fs::path linked_workbook_made_apart(const std::vector<CalculationResult>& items, const char* name) {
  kalvoro::bench::run_apart([&] {
    linked_workbook(items, name);
    return 0.0;
  });
  return bench_file(name);
}

void BM_UpdateProjectExcel(benchmark::State& state) {
  auto items = project(static_cast<int>(state.range(0)));
  auto path = linked_workbook(items, "kalvoro_bench_update.xlsx");
  for (auto _ : state) kalvoro::reports::update_project_excel(path, kProject, items, {}, {});
  fs::remove(path);
}

void BM_ExportProjectPdf(benchmark::State& state) {
  auto items = project(static_cast<int>(state.range(0)));
  auto path = bench_file("kalvoro_bench_report.pdf");
  for (auto _ : state) kalvoro::reports::export_project_pdf(path, kProject, items, {}, {});
  fs::remove(path);
}

// The large size runs once: it is a measurement of growth, not of noise.
void sizes(benchmark::internal::Benchmark* bench) {
  bench->Unit(benchmark::kMillisecond);
  bench->Arg(200)->Arg(2000);
}
void large(benchmark::internal::Benchmark* bench) {
  bench->Unit(benchmark::kMillisecond)->Arg(20000)->Iterations(1);
}
BENCHMARK(BM_ExportProjectExcel)->Apply(sizes);
BENCHMARK(BM_ExportProjectExcel)->Apply(large);
BENCHMARK(BM_UpdateProjectExcel)->Apply(sizes);
BENCHMARK(BM_UpdateProjectExcel)->Apply(large);
BENCHMARK(BM_ExportProjectPdf)->Apply(sizes);
BENCHMARK(BM_ExportProjectPdf)->Apply(large);

// A user with a linked workbook of a large project presses update: the workbook is read,
// filled again and saved over itself, timed from the press to the saved file. The project
// is opened and updated in a process of its own, so that the peak is that of this case, not
// of the benchmarks before it (start_rss_mib: what that process held before the project).
void BM_UpdateInPlaceOfTheWorkbookOfManyElements(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const char* name = "kalvoro_bench_update_many.xlsx";
  kalvoro::bench::ApartRun run;
  for (auto _ : state) {
    run = kalvoro::bench::run_apart([count, name] {
      auto items = project(count);
      auto path = linked_workbook_made_apart(items, name);
      const auto pressed = std::chrono::steady_clock::now();
      kalvoro::reports::update_project_excel(path, kProject, items, {}, {});
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    });
    state.SetIterationTime(run.seconds);
  }
  const fs::path path = bench_file(name);
  state.counters["file_mib"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
  state.counters["peak_rss_mib"] = run.peak_mib;
  state.counters["start_rss_mib"] = run.start_mib;
  kalvoro::bench::set_goal(state, "updates at 100,000 elements", "memory bounded");
  fs::remove(path);
}
BENCHMARK(BM_UpdateInPlaceOfTheWorkbookOfManyElements)
    ->Unit(benchmark::kMillisecond)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace
