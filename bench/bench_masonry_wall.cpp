// One sketched masonry wall of 500 segments with 200 markers (openings, practical columns
// and beams, main columns on nodes and along segments) and finish assignments: the wall
// calculation with its segment rows, which run the member and main-column deductions and
// the finish metrics segment by segment. Every reload and every form preview runs it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/architecture/masonry_wall.h"
#include "core/geometry/segment_rows.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::architecture;

// Builds one wall payload from loop counters alone, so every run measures the same wall, then
// times the calculation on it. The segments are laid first and the markers after them, because a
// marker names its host by index into the finished chain and a main column takes its key from the
// host's start point.
constexpr int kSegments = 500;
constexpr int kMarkers = 200;

Json wall_payload() {
  Json segments = Json::array();
  double x = 0.0;
  double y = 0.0;
  for (int i = 0; i < kSegments; ++i) {
    // Four quarter turns trace roughly a 3 m square, so the chain keeps folding back near its
    // start. The sine term, at most 0.1 rad, keeps the loops from retracing each other exactly.
    const double angle = (i % 4) * M_PI / 2.0 + 0.1 * std::sin(i);
    const double x1 = x + 3.0 * std::cos(angle);
    const double y1 = y + 3.0 * std::sin(angle);
    Json row{{"start_x", x}, {"start_y", y}, {"end_x", x1}, {"end_y", y1}, {"height_m", 3.0 + (i % 3) * 0.2},
             {"base_mark", "MW-01"}};
    if (i % 7 == 0) {
      row["geometry_type"] = "arc";
      row["arc_bulge_m"] = 0.4;
    }
    segments.push_back(std::move(row));
    x = x1;
    y = y1;
  }
  Json openings = Json::array();
  Json columns = Json::array();
  Json beams = Json::array();
  Json main_columns = Json::array();
  Json assignments = Json::array();
  for (int m = 0; m < kMarkers; ++m) {
    // 37 shares no factor with 500, so the 200 markers get 200 different hosts: marker 3 lands on
    // 111, marker 14 on 518 - 500 = 18. A kSegments divisible by 37 would crowd them onto few
    // segments.
    const int host = (m * 37) % kSegments;
    switch (m % 4) {
      case 0: openings.push_back({{"segment_index", host}, {"width_m", 0.9}, {"height_m", 2.1}, {"qty", 1}}); break;
      case 1: columns.push_back({{"segment_index", host}, {"count", 1}}); break;
      case 2: beams.push_back({{"segment_index", host}}); break;
      default: {
        const Json& segment = segments[static_cast<std::size_t>(host)];
        // The key is made from the very coordinates stored in the row, so it names an existing
        // node of the chain.
        main_columns.push_back({{"host_mode", "node"}, {"rotation_deg", 15},
                                {"node_key", kalvoro::geometry::segment::_node_key(segment["start_x"].get<double>(),
                                                                                   segment["start_y"].get<double>())}});
      }
    }
    // Multiples of ten leave 0 or 2 modulo 4, so these 20 hosts also carry an opening or a
    // practical beam.
    if (m % 10 == 0) assignments.push_back({{"segment_index", host}, {"acian_enabled", true}, {"wall_finish_enabled", true}});
  }
  return {{"mwMark", "MW-01"}, {"mwGeometrySource", "interactive_sketch"}, {"mwHeight", 3.0}, {"mwThickness", 0.1},
          {"mwWaste", 5}, {"mwPlasterEnabled", true}, {"mwAcianEnabled", true},
          {"mwSketchSegments", segments}, {"mwSketchOpenings", openings}, {"mwSketchPracticalColumns", columns},
          {"mwSketchPracticalBeams", beams}, {"mwSketchMainColumns", main_columns},
          {"mwSketchFinishAssignments", assignments}};
}

void BM_MasonryWallOf500Segments(benchmark::State& state) {
  const Json payload = wall_payload();
  const OpeningLookup openings;
  for (auto _ : state) benchmark::DoNotOptimize(_calculate_masonry_wall(payload, openings));
}
BENCHMARK(BM_MasonryWallOf500Segments)->Unit(benchmark::kMillisecond);

}  // namespace
