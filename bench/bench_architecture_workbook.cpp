// The architecture workbook export of a large project (10,000 masonry rows, see
// architecture_bench_project.h), built from the shipped templates beside the program and
// saved. Reports the time and the peak resident memory of the process.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "architecture_bench_project.h"
#include "core/architecture/architecture_workbook.h"

namespace {

using namespace kalvoro::bench;

void BM_ExportArchitectureWorkbook(benchmark::State& state) {
  const auto& items = large_architecture_project();
  const std::filesystem::path target = std::filesystem::temp_directory_path() / "kalvoro_bench_architecture.xlsx";
  for (auto _ : state) kalvoro::architecture::export_architecture_excel(target, {{"name", "Bench"}}, items);
  std::filesystem::remove(target);
  report_architecture_counters(state);
}
BENCHMARK(BM_ExportArchitectureWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
