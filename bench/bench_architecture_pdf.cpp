// The architecture PDF of a large project (10,000 masonry rows, see
// architecture_bench_project.h): the workbook built in memory from the shipped templates
// beside the program, then printed sheet by sheet. Reports the time, the pages and the
// peak resident memory of the process.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "architecture_bench_project.h"
#include "core/architecture/architecture_pdf.h"

namespace {

using namespace kalvoro::bench;

void BM_ExportArchitecturePdf(benchmark::State& state) {
  const auto& items = large_architecture_project();
  const std::filesystem::path target = std::filesystem::temp_directory_path() / "kalvoro_bench_architecture.pdf";
  for (auto _ : state) kalvoro::architecture::export_architecture_pdf(target, {{"name", "Bench"}}, items);
  state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(target)) / (1024.0 * 1024.0);
  std::filesystem::remove(target);
  report_architecture_counters(state);
}
BENCHMARK(BM_ExportArchitecturePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
