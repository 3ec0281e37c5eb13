// The merge of the beams stored in a project into the beam form's workspace, which the
// window runs on every form after each commit and each reload: 2,000 stored beams drawn
// in 40 workspaces of 50 marks (two spans each), every item carrying its whole workspace
// (100 rows, 101 support nodes) as the workspace hands it back.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/engine/records.h"
#include "ui/forms/beam_sketch_link.h"

namespace {

using kalvoro::Json;
namespace sketch_link = kalvoro::ui::sketch_link;

constexpr int kWorkspaces = 40;
constexpr int kMarksPerWorkspace = 50;

std::vector<kalvoro::engine::CalculationResult> stored_beams() {
  std::vector<kalvoro::engine::CalculationResult> results;
  long long id = 0;
  for (int workspace = 0; workspace < kWorkspaces; ++workspace) {
    Json rows = Json::array();
    Json nodes = Json::array();
    for (int mark = 0; mark < kMarksPerWorkspace; ++mark) {
      const std::string name = "B-" + std::to_string(workspace) + "-" + std::to_string(mark);
      for (int span = 0; span < 2; ++span) {
        const double x = 4.0 * (2 * mark + span);
        rows.push_back(Json{{"start_x", x}, {"start_y", 6.0 * workspace}, {"end_x", x + 4.0},
                            {"end_y", 6.0 * workspace}, {"length_m", 4.0}, {"beam_mark", name}, {"shape", "line"}});
      }
    }
    for (int node = 0; node <= 2 * kMarksPerWorkspace; ++node) {
      nodes.push_back(Json{{"node_key", std::to_string(4 * node) + "," + std::to_string(6 * workspace)},
                           {"support_type", "column"}, {"width_mm", 400}, {"depth_mm", 400}, {"axis", "x"}});
    }
    for (int mark = 0; mark < kMarksPerWorkspace; ++mark) {
      const std::string name = "B-" + std::to_string(workspace) + "-" + std::to_string(mark);
      kalvoro::engine::CalculationResult result;
      result.element_key = "beam";
      result.source_item_id = ++id;
      result.source_data = Json{{"beamMark", name},
                                {"beamWidth", 0.3},
                                {"beamHeight", 0.5},
                                {"beamSupportTopBar", 4},
                                {"beamSketchSegments", Json::array({rows[2 * mark], rows[2 * mark + 1]})},
                                {"beamSketchWorkspaceSegments", rows},
                                {"beamSketchSupportNodes", nodes},
                                {"beamSketchSummary", Json{{"beamMark", name}, {"totalLength", 8.0}}},
                                {"beamSketchMarkProps", Json{{name, Json{{"beam_width_m", 0.3}}}}}};
      results.push_back(std::move(result));
    }
  }
  return results;
}

void BM_BeamMergeOfTwoThousandStoredBeams(benchmark::State& state) {
  const std::vector<kalvoro::engine::CalculationResult> results = stored_beams();
  for (auto _ : state) {
    const auto entries = sketch_link::collect_sketch_entries(sketch_link::BEAM_LINK_NAMES, results);
    Json merged = sketch_link::merge_sketch_entries(sketch_link::BEAM_LINK_NAMES, entries);
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(BM_BeamMergeOfTwoThousandStoredBeams)->Unit(benchmark::kMillisecond);

// A reload while the form already holds a sketch only collects the entries.
void BM_BeamCollectOfTwoThousandStoredBeams(benchmark::State& state) {
  const std::vector<kalvoro::engine::CalculationResult> results = stored_beams();
  for (auto _ : state) {
    auto entries = sketch_link::collect_sketch_entries(sketch_link::BEAM_LINK_NAMES, results);
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_BeamCollectOfTwoThousandStoredBeams)->Unit(benchmark::kMicrosecond);

}  // namespace
