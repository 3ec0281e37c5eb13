// The architecture workbook export of a large project: 1,000 sketched walls of ten
// segments each (10,000 masonry rows) with practical columns, sketch openings and finish
// settings, built from the shipped templates beside the program and saved. Reports the
// time and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "core/architecture/architecture_workbook.h"
#include "core/architecture/calculation_road.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::architecture;

constexpr int kWalls = 1000;
constexpr int kSegments = 10;

Json wall_payload(int wall) {
  const std::string mark = "MW-" + std::to_string(wall);
  Json segments = Json::array();
  for (int s = 0; s < kSegments; ++s) {
    segments.push_back({{"start_x", s * 3.0}, {"start_y", wall * 4.0}, {"end_x", s * 3.0 + 3.0},
                        {"end_y", wall * 4.0}, {"height_m", 3.0 + (s % 3) * 0.2}, {"base_mark", mark}});
  }
  return {{"mwMark", mark}, {"mwFloor", "Lantai " + std::to_string(wall % 4 + 1)},
          {"mwTypeName", wall % 3 == 0 ? "AAC 100" : "Clay Brick 120"}, {"mwGeometrySource", "interactive_sketch"},
          {"mwHeight", 3.0}, {"mwThickness", 0.1}, {"mwWaste", 5}, {"mwSketchSegments", segments},
          {"mwSketchOpenings", Json::array({{{"segment_index", 1}, {"width_m", 0.9}, {"height_m", 2.1}}})},
          {"mwSketchPracticalColumns", Json::array({{{"segment_index", 3}}, {{"segment_index", 7}}})},
          {"mwPlasterEnabled", true}, {"mwAcianEnabled", true}};
}

const std::vector<ArchitectureItemResult>& project() {
  static const std::vector<ArchitectureItemResult> results = [] {
    Json items = Json::array();
    for (int i = 0; i < kWalls; ++i) {
      items.push_back({{"id", i + 1}, {"element_type", "masonry_wall"}, {"data", wall_payload(i)}});
    }
    return calculate_architecture_items(items).results;
  }();
  return results;
}

void BM_ExportArchitectureWorkbook(benchmark::State& state) {
  const auto& items = project();
  const std::filesystem::path target = std::filesystem::temp_directory_path() / "kalvoro_bench_architecture.xlsx";
  for (auto _ : state) export_architecture_excel(target, {{"name", "Bench"}}, items);
  std::filesystem::remove(target);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["masonry_rows"] = kWalls * kSegments;
}
BENCHMARK(BM_ExportArchitectureWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
