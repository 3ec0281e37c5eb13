// Laying out and writing the structural PDF report, and building its bar bending
// schedule with offcut reuse, for projects of growing size.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <fmt/format.h>

#include "core/reports/pdf_report.h"
#include "core/reports/structure_rows.h"

namespace {

using kalvoro::engine::CalculationResult;
using kalvoro::engine::make_steel_item;
using kalvoro::engine::SteelItem;

// Makes a list of beams that differ only in their code and times two consumers of it: the schedule
// rows alone, and the whole PDF export. With the same three bar lines and one stirrup entry in
// each beam, a larger argument means more items, not more kinds of bar. Both benchmarks build the
// list before their loop, so its cost stays out of the timing.
std::vector<CalculationResult> beams(int count) {
  std::vector<CalculationResult> items;
  for (int i = 0; i < count; ++i) {
    CalculationResult item;
    item.code = fmt::format("B-{:03d}", i + 1);
    item.grid = "A/1-2";
    item.qty = 1;
    item.type = "Beam";
    item.concrete = "K250";
    item.volume = 0.36;
    item.formwork = 3.6;
    for (auto [dia, qty, len, bars] : {std::tuple{13, 20, 7.35, 1}, std::tuple{16, 30, 15.0, 2}, std::tuple{10, 40, 4.2, 1}}) {
      SteelItem line;
      line.type = fmt::format("Tul. Kontinu {}D{}", qty, dia);
      line.dia = dia;
      line.qty = qty;
      line.len = len;
      line.len_net = len;
      line.num_bars = bars;
      item.steel.push_back(make_steel_item(line));
    }
    kalvoro::engine::StirrupEntry entry;
    entry.type = "STIRRUP SUPPORT";
    entry.dia = 10;
    entry.count = 60;
    entry.length = 1.1;
    // The sizes agree with the length above: less the cover on both sides they are 0.20 and 0.35,
    // and 2 x (0.20 + 0.35) = 1.1. Change them together.
    entry.width = 0.25;
    entry.height = 0.4;
    entry.cover = 0.025;
    item.stirrup_segments = {entry};
    items.push_back(std::move(item));
  }
  return items;
}

void BM_ScheduleRows(benchmark::State& state) {
  auto items = beams(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kalvoro::reports::_build_steel_rows(items));
}
BENCHMARK(BM_ScheduleRows)->Arg(10)->Arg(100)->Arg(500);

void BM_ExportProjectPdf(benchmark::State& state) {
  auto items = beams(static_cast<int>(state.range(0)));
  // Each iteration exports to this one path, so a run leaves a single file to remove once the
  // timing has ended.
  auto path = std::filesystem::temp_directory_path() / "kalvoro_bench_report.pdf";
  for (auto _ : state) kalvoro::reports::export_project_pdf(path, {{"name", "Bench"}}, items, {}, {});
  std::filesystem::remove(path);
}
BENCHMARK(BM_ExportProjectPdf)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
