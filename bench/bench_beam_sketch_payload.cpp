// The beam workspace's payload of a floor of 2,000 spans (1,000 marks of two spans) with a
// support at every node, as every INPUT builds it.
#include <benchmark/benchmark.h>

#include <string>

#include "core/geometry/beam_sketch_payload.h"
#include "core/geometry/tie_beam_marks.h"

namespace {

namespace bs = kalvoro::beam_sketch;
using kalvoro::Json;

constexpr int kMarks = 1000;

bs::BeamPayloadInput floor_of_beams() {
  bs::BeamPayloadInput input;
  const Json props = bs::_normalize_beam_mark_props(Json::object(), bs::MarkPropsContext{});
  for (int mark = 0; mark < kMarks; ++mark) {
    const std::string name = "B-" + std::to_string(mark);
    const double y = 5.0 * mark;
    for (int span = 0; span < 2; ++span) {
      input.segments.push_back(Json{{"start_x", 6.0 * span}, {"start_y", y}, {"end_x", 6.0 * (span + 1)},
                                    {"end_y", y}, {"length_m", 6.0}, {"beam_mark", name}, {"shape", "line"}});
    }
    for (int node = 0; node < 3; ++node)
      input.support_props[bs::_node_key(6.0 * node, y)] =
          Json{{"support_type", "column"}, {"width_mm", 400}, {"depth_mm", 400}, {"diameter_mm", 400}, {"axis", "x"}};
    input.mark_props_map[name] = props;
  }
  input.header = bs::_beam_payload_header("B-500", props);
  input.current_indexes = {1000, 1001};
  input.support_order = bs::_support_order_for_segment_indexes(input.segments, input.current_indexes);
  return input;
}

void BM_BeamSketchPayload(benchmark::State& state) {
  const bs::BeamPayloadInput input = floor_of_beams();
  // The workspace copies its rows and records into the input each time, as measured here.
  for (auto _ : state) benchmark::DoNotOptimize(bs::_beam_sketch_payload(input));
}
BENCHMARK(BM_BeamSketchPayload)->Unit(benchmark::kMillisecond);

void BM_BeamSketchPayloadWithoutTheCopies(benchmark::State& state) {
  const bs::BeamPayloadInput input = floor_of_beams();
  for (auto _ : state) {
    state.PauseTiming();
    bs::BeamPayloadInput copy = input;
    state.ResumeTiming();
    benchmark::DoNotOptimize(bs::_beam_sketch_payload(std::move(copy)));
  }
}
BENCHMARK(BM_BeamSketchPayloadWithoutTheCopies)->Unit(benchmark::kMillisecond);

}  // namespace
