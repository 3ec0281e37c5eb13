#pragma once
// A large architecture project shared by the benchmarks of its outputs: 1,000 sketched
// walls of ten segments each (10,000 masonry rows) with practical columns, sketch openings
// and finish settings, computed once through the calculation road, and the counters their
// benchmarks report.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "core/architecture/calculation_road.h"

namespace kalvoro::bench {

inline constexpr int kArchitectureWalls = 1000;
inline constexpr int kArchitectureSegments = 10;

inline Json architecture_wall_payload(int wall) {
  const std::string mark = "MW-" + std::to_string(wall);
  Json segments = Json::array();
  for (int s = 0; s < kArchitectureSegments; ++s) {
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

inline const std::vector<architecture::ArchitectureItemResult>& large_architecture_project() {
  static const std::vector<architecture::ArchitectureItemResult> results = [] {
    Json items = Json::array();
    for (int i = 0; i < kArchitectureWalls; ++i) {
      items.push_back({{"id", i + 1}, {"element_type", "masonry_wall"}, {"data", architecture_wall_payload(i)}});
    }
    return architecture::calculate_architecture_items(items).results;
  }();
  return results;
}

// The peak resident memory of the process and the project's masonry rows, as counters.
inline void report_architecture_counters(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["masonry_rows"] = kArchitectureWalls * kArchitectureSegments;
}

}  // namespace kalvoro::bench
