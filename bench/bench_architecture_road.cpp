// The architecture calculation road over a project of 2,000 items (the size of the
// structure window's item road): masonry walls drawn in the sketch, ceilings, paint on
// walls and ceilings, and openings in the walls, then the project totals. Every reload of
// the architecture window and every form preview runs this road.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_goal.h"
#include "core/architecture/calculation_road.h"
#include "core/architecture/item_results.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::architecture;

// Keep this a multiple of four: project_items deals the items out in fours, here 500 of each type.
constexpr int kProjectItems = 2000;

// A sketched wall of six segments with an opening and a practical column on them, as the
// masonry workspace stores it.
Json wall_payload(int wall) {
  // The mark is the link between items: the opening and the paint of the same group name it as
  // their host.
  const std::string mark = "MW-" + std::to_string(wall);
  Json segments = Json::array();
  for (int s = 0; s < 6; ++s) {
    segments.push_back({{"start_x", s * 3.0}, {"start_y", 0.0}, {"end_x", s * 3.0 + 3.0}, {"end_y", 0.0},
                        {"direction", "right"}, {"length_m", 3.0}, {"height_m", 3.2},
                        {"base_mark", mark}, {"segment_prefix", mark}});
  }
  // Several values repeat each other and must change together: mwLength 18.0 is six segments of
  // 3.0, and mwHeight equals the height_m of the segments.
  return {{"mwMark", mark}, {"mwFloor", "Lantai 1"}, {"mwZone", "Zona A"}, {"mwQty", 1},
          {"mwTypeName", wall % 5 == 0 ? "AAC 100 + Plaster 2 Side" : "Clay Brick 120"},
          {"mwGeometrySource", "interactive_sketch"}, {"mwLength", 18.0}, {"mwHeight", 3.2},
          {"mwThickness", 0.12}, {"mwWaste", 5}, {"mwSketchSegments", segments},
          {"mwSketchOpenings", Json::array({{{"segment_index", 1}, {"position_ratio", 0.5},
                                             {"width_m", 0.9}, {"height_m", 2.1}, {"qty", 1}}})},
          {"mwSketchPracticalColumns", Json::array({{{"segment_index", 2}, {"position_ratio", 0.0}}})},
          {"mwPlasterMode", "conventional"}, {"mwPlasterThicknessMm", 15}, {"mwPlasterMix", "1:4"}};
}

// Builds the items in groups of four that share one number. Items 8 to 11 form group 2: wall MW-2,
// opening OP-2, ceiling CL-2 and paint PT-2. Within a group the hosts come before the paint that
// refers to them.
Json project_items() {
  Json items = Json::array();
  for (int i = 0; i < kProjectItems; ++i) {
    const int group = i / 4;
    const std::string n = std::to_string(group);
    Json item = {{"id", i + 1}};
    switch (i % 4) {
      case 0:
        item["element_type"] = "masonry_wall";
        item["data"] = wall_payload(group);
        break;
      // The opening hangs on the wall just before it in the list and asks for a deduction from
      // both the wall and its paint.
      case 1:
        item["element_type"] = "opening";
        item["data"] = {{"opMark", "OP-" + n}, {"opType", "Door"}, {"opWidth", 0.9}, {"opHeight", 2.1},
                        {"opQty", 1}, {"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-" + n},
                        {"opDeductWall", true}, {"opDeductPaint", true}};
        break;
      case 2:
        item["element_type"] = "ceiling";
        item["data"] = {{"ceilMark", "CL-" + n}, {"ceilFloor", "Lantai 1"}, {"ceilType", "Gypsum Board"},
                        {"ceilSystemType", "conventional_hollow_gypsum"}, {"ceilBoardThicknessMm", 9},
                        {"ceilLength", 4.0}, {"ceilWidth", 5.0}, {"ceilWaste", 5}};
        break;
      // Remainder 3 lands here. The parity of the group picks the host source and the mark prefix,
      // and both tests must agree: group 2 paints MW-2, group 3 paints CL-3.
      default:
        item["element_type"] = "paint";
        item["data"] = {{"paintMark", "PT-" + n}, {"paintType", "Interior Emulsion"},
                        {"paintHostSource", group % 2 ? "ceiling" : "masonry_wall"},
                        {"paintHostMark", (group % 2 ? "CL-" : "MW-") + n}, {"paintCoats", 2},
                        {"paintWaste", 10}, {"paintCoverage", 10}};
    }
    // The item isn't used after this, so it is moved to spare a copy of the wall's nested
    // segments.
    items.push_back(std::move(item));
  }
  return items;
}

void BM_ArchitectureRoadOf2000Items(benchmark::State& state) {
  // The input is built before the loop, so making the JSON isn't timed.
  const Json items = project_items();
  std::size_t results = 0;
  for (auto _ : state) {
    // The calculation is local to the pass, so freeing it counts in the time too; its result count
    // is copied out for the counter below.
    ArchitectureCalculation calculation = calculate_architecture_items(items);
    results = calculation.results.size();
    benchmark::DoNotOptimize(calculation);
  }
  state.counters["results"] = static_cast<double>(results);
  // The rate counts input items, while the summary benchmark below counts results.
  state.SetItemsProcessed(state.iterations() * kProjectItems);
  kalvoro::bench::set_goal(state, "≤ 50 ms");
}
BENCHMARK(BM_ArchitectureRoadOf2000Items)->Unit(benchmark::kMillisecond);

void BM_ArchitectureSummaryOf2000Results(benchmark::State& state) {
  // The whole calculation runs once here, ahead of the loop, which leaves only the totals to be
  // timed.
  const std::vector<ArchitectureItemResult> results = calculate_architecture_items(project_items()).results;
  for (auto _ : state) {
    ArchitectureSummary summary = summarize_architecture_items(results);
    benchmark::DoNotOptimize(summary);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(results.size()));
}
BENCHMARK(BM_ArchitectureSummaryOf2000Results)->Unit(benchmark::kMicrosecond);

}  // namespace
