// The architecture outputs over a computed project of 500 sketched walls of six segments
// (3,000 segment rows), 500 ceilings and 500 paint items: the calculation bank, the share
// text, the summary blocks and procurement rows, and the SUMMARY and PROCUREMENT sheets
// written into a workbook in memory. The bank is rebuilt on every reload of its dialog.
#include <benchmark/benchmark.h>

#include <string>

#include "core/architecture/architecture_share_text.h"
#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/calc_bank_rows.h"
#include "core/architecture/calculation_road.h"
#include "core/architecture/procurement_sheet.h"
#include "core/architecture/summary_sheet.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::architecture;

// Each group is one wall, one ceiling and one paint item, so 500 groups make 1,500 input items.
constexpr int kGroups = 500;

// The six segments run end to end along y = 0, from x = 0 to x = 18. Each wall gets these same
// coordinates, so the mark, floor and type name are what differ between walls.
Json wall_payload(int wall) {
  const std::string mark = "MW-" + std::to_string(wall);
  Json segments = Json::array();
  for (int s = 0; s < 6; ++s) {
    segments.push_back({{"start_x", s * 3.0}, {"start_y", 0.0}, {"end_x", s * 3.0 + 3.0}, {"end_y", 0.0},
                        {"height_m", 3.2}, {"base_mark", mark}});
  }
  // wall % 4 + 1 spreads the walls over floors 1 to 4, and wall % 5 == 0 gives 100 of the 500
  // walls the AAC type: wall 10 is AAC 100 on Lantai 3.
  return {{"mwMark", mark}, {"mwFloor", "Lantai " + std::to_string(wall % 4 + 1)},
          {"mwTypeName", wall % 5 == 0 ? "AAC 100" : "Clay Brick 120"}, {"mwGeometrySource", "interactive_sketch"},
          {"mwHeight", 3.2}, {"mwThickness", 0.12}, {"mwWaste", 5}, {"mwSketchSegments", segments},
          {"mwSketchPracticalColumns", Json::array({{{"segment_index", 2}}})},
          {"mwSketchPracticalBeams", Json::array({{{"segment_index", 4}}})}};
}

// The function-local static is computed on the first call and then shared by the benchmarks below.
// They call this before their loops, so the calculation stays out of the measured time.
const std::vector<ArchitectureItemResult>& project() {
  static const std::vector<ArchitectureItemResult> results = [] {
    Json items = Json::array();
    for (int i = 0; i < kGroups; ++i) {
      const std::string n = std::to_string(i);
      // Three ids per group keep them unique and consecutive: group 2 takes 7, 8 and 9.
      items.push_back({{"id", 3 * i + 1}, {"element_type", "masonry_wall"}, {"data", wall_payload(i)}});
      items.push_back({{"id", 3 * i + 2}, {"element_type", "ceiling"},
                       {"data", {{"ceilMark", "CL-" + n}, {"ceilLength", 4.0}, {"ceilWidth", 5.0}}}});
      // paintHostMark has to match the mark wall_payload writes for the same i, as it names the
      // wall this paint belongs to.
      items.push_back({{"id", 3 * i + 3}, {"element_type", "paint"},
                       {"data", {{"paintMark", "PT-" + n}, {"paintHostSource", "masonry_wall"},
                                 {"paintHostMark", "MW-" + n}, {"paintType", i % 2 ? "Emulsion" : "Weathershield"}}}});
    }
    return calculate_architecture_items(items).results;
  }();
  return results;
}

void BM_CalcBank(benchmark::State& state) {
  const auto& items = project();
  for (auto _ : state) {
    // One iteration covers the rows and the summary of each spec, so the reported time is for the
    // whole bank, not for one spec.
    for (const CalcBankSpec& spec : ARCHITECTURE_CALC_BANK_SPECS) {
      benchmark::DoNotOptimize(build_architecture_calc_bank_rows(spec.key, items));
      benchmark::DoNotOptimize(build_architecture_calc_bank_summary(spec.key, items));
    }
  }
}
BENCHMARK(BM_CalcBank)->Unit(benchmark::kMillisecond);

void BM_ShareText(benchmark::State& state) {
  const auto& items = project();
  for (auto _ : state) benchmark::DoNotOptimize(build_architecture_whatsapp_message({{"name", "Rumah"}}, items));
}
BENCHMARK(BM_ShareText)->Unit(benchmark::kMillisecond);

void BM_SummaryAndProcurementSheets(benchmark::State& state) {
  const auto& items = project();
  // This workbook is built once, outside the timing, while the target book is new in each
  // iteration so that sheets from earlier passes don't pile up in it.
  kalvoro::xlsx::Workbook look("LOOK");
  for (auto _ : state) {
    kalvoro::xlsx::Workbook book("MASONRY WALL");
    _build_summary_sheet(book, look.sheet("LOOK"), {{"name", "Rumah"}}, items);
    // The sheet is looked up by the name given to the book's constructor above; the two strings
    // must stay the same.
    _build_procurement_sheet(book, book.sheet("MASONRY WALL"), {{"name", "Rumah"}}, items);
    benchmark::DoNotOptimize(book.sheet_count());
  }
}
BENCHMARK(BM_SummaryAndProcurementSheets)->Unit(benchmark::kMillisecond);

}  // namespace
